// Companies: the owners of contracts, devices and users, each with its unique API key.
#include "dbHelper/dbIface/checkPass.h"
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbCompanyInfo;
using dbIface::DbCompanySimpleInfo;

class Companies final : public dbIface::IDbCompanies {
 public:
  // Only the MySQL table may be rebuilt. The scope limits a listing to the companies whose own
  // apiKey is among the keys, and reachable selects those same companies' ids.
  Companies(const Environment& env, const Dialect& d)
      : t_(env, d,
           {.table = "companies",
            .key = "companyId",
            .rebuilds = d.mysql,  // the SQLite table is never rebuilt
            .scope = "SELECT companies.* FROM companies WHERE apiKey IN {keys}",
            .reachable = "SELECT companyId FROM companies WHERE apiKey IN {keys}"}) {}

  std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(const Keys& ids,
                                                               const Keys& apiKeys) override {
    return t_.AccessApiKeyCheck(ids, apiKeys);
  }

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const DbCompanyInfo& filter, const Keys& apiKeys,
                                      bool orFlag) override {
    // The count is scoped by apiKeys. Only the count is kept, and the error returned is always
    // empty.
    return {t_.CountLike(filter, apiKeys, orFlag).first, std::nullopt};
  }

  // A one-element span over the caller's record is passed with an empty expectRefused, so the id
  // and key that prepare fills in land in `company`.
  Error Create(DbCompanyInfo& company) override { return CreateMany(std::span(&company, 1), {})[0]; }

  std::vector<Error> CreateMany(std::span<DbCompanyInfo> companies, const std::vector<bool>& expectRefused) override {
    // Only empty fields are filled. A caller's own id or API key is kept; otherwise a new UUID and
    // 64 random runes are used.
    auto prepare = [](DbCompanyInfo& company) -> Error {
      if (company.CompanyId.empty()) company.CompanyId = NewUuid();
      if (company.ApiKey.empty()) company.ApiKey = dbIface::RandStringRunes(64);
      return std::nullopt;
    };
    return t_.CreateMany(companies, prepare, expectRefused);
  }

  Error DeleteById(const std::string& companyId) override { return t_.DeleteById(companyId); }

  std::pair<std::vector<DbCompanyInfo>, Error> GetById(const std::string& companyId) override {
    return t_.GetById(companyId);
  }

  std::pair<std::vector<DbCompanyInfo>, Error> GetLike(const DbCompanyInfo& filter, const Keys& apiKeys,
                                                       const std::string& order, int64_t offset,
                                                       int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, apiKeys, order, offset, limit, orFlag);
  }

  std::pair<std::vector<DbCompanySimpleInfo>, Error> GetLikeSimple(const DbCompanySimpleInfo& filter,
                                                                   bool orFlag) override {
    // No keys, an empty order, offset 0 and limit 10 are passed, so a lookup reaches at most ten
    // companies across the whole table.
    return TypeAhead<DbCompanySimpleInfo, DbCompanyInfo>(
        filter, [&](const DbCompanyInfo& like) { return GetLike(like, std::nullopt, "", 0, 10, orFlag); });
  }

  Error Update(const DbCompanyInfo& company) override {
    // Without an id there is no row to update, so the call is refused before any statement runs.
    // The id also selects the row that UpdateSets changes.
    if (company.CompanyId.empty()) return "id is empty";
    return t_.UpdateSets(company, company.CompanyId);
  }

  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  TableRepo<DbCompanyInfo> t_;
};

}  // namespace

std::shared_ptr<dbIface::IDbCompanies> NewCompanies(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Companies>(env, dialect);
}

}  // namespace dbHelper::tables
