// Repository of the claims table: the roles a user holds within a company for a service.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbClaims {
 public:
  virtual ~IDbClaims() = default;

  virtual void Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbClaimInfo& filter, bool orFlag) = 0;
  // Assigns a new RoleId and sets CreateTS to now in the record.
  virtual Error Create(DbClaimInfo& claim) = 0;
  // Deletes the claims equal to every set field; "filter is empty" when none is set, and
  // "like not exist" when the statement fails.
  virtual Error Delete(const DbClaimInfo& filter) = 0;
  virtual std::pair<std::vector<DbClaimInfo>, Error> GetLike(const DbClaimInfo& filter,
                                                             const std::string& order, int64_t offset,
                                                             int64_t limit, bool orFlag) = 0;
  // The page completed with the user and the company.
  virtual std::pair<std::vector<DbClaimExtInfo>, Error> GetLikeExt(const DbClaimInfo& filter,
                                                                   const std::string& order, int64_t offset,
                                                                   int64_t limit, bool orFlag) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
