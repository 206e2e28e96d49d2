// Repository of the companies table: the customer companies, each with its own API key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbCompanies {
 public:
  virtual ~IDbCompanies() = default;

  // The given company ids that no company holding one of the keys owns; empty when either list is
  // absent or empty.
  virtual std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(
      const std::optional<std::vector<std::string>>& ids,
      const std::optional<std::vector<std::string>>& apiKeys) = 0;
  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbCompanyInfo& filter,
                                              const std::optional<std::vector<std::string>>& apiKeys,
                                              bool orFlag) = 0;
  // Fills an empty CompanyId (UUID) and an empty ApiKey (64 random characters) in the record.
  virtual Error Create(DbCompanyInfo& company) = 0;
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement.
  virtual std::vector<Error> CreateMany(std::span<DbCompanyInfo> records, const std::vector<bool>& expectRefused) = 0;
  // A failing statement gives "id not exist"; an unknown id is no error.
  virtual Error DeleteById(const std::string& companyId) = 0;
  // Always one record; "id not exist" when there is no such company.
  virtual std::pair<std::vector<DbCompanyInfo>, Error> GetById(const std::string& companyId) = 0;
  virtual std::pair<std::vector<DbCompanyInfo>, Error> GetLike(
      const DbCompanyInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // Type-ahead search: texts of three characters or fewer do not filter; at most 10 rows.
  virtual std::pair<std::vector<DbCompanySimpleInfo>, Error> GetLikeSimple(const DbCompanySimpleInfo& filter,
                                                                           bool orFlag) = 0;
  // "id is empty" without a CompanyId.
  virtual Error Update(const DbCompanyInfo& company) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
