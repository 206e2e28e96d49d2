// Repository of the user–company relation: which users belong to which companies.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

// Search filters match by containment and always join their conditions with AND.
class IDbUserCompany {
 public:
  virtual ~IDbUserCompany() = default;

  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbUserCompanyInfo& filter) = 0;
  // "some field empty" unless both ids are given.
  virtual Error Create(const DbUserCompanyInfo& relation) = 0;
  // Deletes the pairs equal to every set field; "filter is empty" when none is set.
  virtual Error Delete(const DbUserCompanyInfo& filter) = 0;
  virtual std::pair<std::vector<DbUserCompanyInfo>, Error> GetLike(const DbUserCompanyInfo& filter,
                                                                   int64_t offset, int64_t limit) = 0;
  // A page of pairs in ascending user-id order, completed with the user's names and contacts and
  // the company's names.
  virtual std::pair<std::vector<DbUserExtCompanyInfo>, Error> GetLikeExt(const DbUserCompanyInfo& filter,
                                                                         int64_t offset, int64_t limit) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
