// Repository of the modem–company relation: links that give a company's API key access to a modem besides
// the ownership through the modem's batch and contract.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

// Searches take no ordering. exactFlag true: each set field must equal the filter's value;
// false: the filter's words match as substrings.
class IDbModemCompany {
 public:
  virtual ~IDbModemCompany() = default;

  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbModemCompanyInfo& filter,
                                              const std::optional<std::vector<std::string>>& apiKeys,
                                              bool orFlag, bool exactFlag) = 0;
  // "some field empty" without a CompanyId or with ModemId 0.
  virtual Error Create(const DbModemCompanyInfo& relation) = 0;
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement. Calls may run
  // on several threads at once, each on a connection of its own.
  virtual std::vector<Error> CreateMany(std::span<DbModemCompanyInfo> records, const std::vector<bool>& expectRefused) = 0;
  // Deletes the rows equal to every set field; ModemId 0 is first turned into the unset marker in the
  // record, so a filter naming only a company removes all its rows. "filter is empty" when no field
  // is set, "id not exist" when the statement fails.
  virtual Error Delete(DbModemCompanyInfo& filter) = 0;
  virtual std::pair<std::vector<DbModemCompanyInfo>, Error> GetLike(
      const DbModemCompanyInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      int64_t offset, int64_t limit, bool orFlag, bool exactFlag) = 0;
  // The page completed with the company's names.
  virtual std::pair<std::vector<DbModemCompanyExtInfo>, Error> GetLikeExt(
      const DbModemCompanyInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      int64_t offset, int64_t limit, bool orFlag, bool exactFlag) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
