// The user–company relation: which accounts may see which companies, one row per pair. MySQL
// refuses a repeated pair, SQLite replaces it, so either way the pair is stored once.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbUserCompanyInfo;
using dbIface::DbUserExtCompanyInfo;

// Rows pairing a userId with a companyId, kept once per pair by UNIQUE(userId, companyId).
// Searches always match with AND.
class UserCompany final : public dbIface::IDbUserCompany {
 public:
  // The table name comes from the dialect's userCompany field. The decoder maps the nine columns
  // of the joined select, in order, to the named fields.
  UserCompany(const Environment& env, const Dialect& d)
      : t_(env, d, {.table = d.userCompany, .unique = "UNIQUE(userId, companyId)"}),
        extDecoder_(RowDecoder<DbUserExtCompanyInfo>::Named({"UserId", "CompanyId", "FirstName", "MiddleName",
                                                             "LastName", "Email", "Phone", "CompanyShortName",
                                                             "CompanyFullName"})) {}

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const DbUserCompanyInfo& filter) override {
    // The flag is fixed at false, so every filter field must match. The count's error is dropped,
    // so a failed count still reports no error.
    return {t_.CountLike(filter, std::nullopt, false).first, std::nullopt};
  }

  Error Create(const DbUserCompanyInfo& relation) override {
    // Both ids are required. Either one empty is refused before any statement runs.
    if (relation.UserId.empty() || relation.CompanyId.empty()) return "some field empty";
    return t_.Insert(relation);
  }

  Error Delete(const DbUserCompanyInfo& filter) override {
    // Removes every row that matches the filter. The dialect's userCompanyDeleteFailure decides
    // how a failed delete is reported.
    return t_.DeleteMatching(filter, t_.D().userCompanyDeleteFailure);
  }

  std::pair<std::vector<DbUserCompanyInfo>, Error> GetLike(const DbUserCompanyInfo& filter, int64_t offset,
                                                           int64_t limit) override {
    // No order text is given, so rows come back in whatever order the database yields them.
    return t_.List(t_.Likes(filter, false), std::nullopt, "", offset, limit);
  }

  // The page is cut from the pairs in user-id order, then completed; the outer select keeps that order.
  std::pair<std::vector<DbUserExtCompanyInfo>, Error> GetLikeExt(const DbUserCompanyInfo& filter,
                                                                 int64_t offset, int64_t limit) override {
    // With offset 20 and limit 10, the inner select takes pairs 21 to 30 by userId. The LEFT JOINs
    // keep a pair even when its user or company row is missing.
    auto result = t_.ListJoined<DbUserExtCompanyInfo>(
        "SELECT uc.userId, uc.companyId, u.firstName, u.middleName, u.lastName, u.email, u.phone, "
        "c.shortName, "
        "c.fullName FROM (SELECT * FROM {from} {where} {order} {paging}) uc "
        "LEFT JOIN users u ON u.userId = uc.userId "
        "LEFT JOIN companies c ON c.companyId = uc.companyId ORDER BY uc.userId ASC",
        extDecoder_, t_.Likes(filter, false), std::nullopt, "ORDER BY userId ASC", offset, limit);
    // A user placeholder in email or phone becomes "" again, as in the users repository's own
    // reads.
    for (auto& r : result.first) ClearPlaceholders(r.UserId, r.Email, r.Phone);
    return result;
  }

  // Schema steps are left entirely to TableRepo.
  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  TableRepo<DbUserCompanyInfo> t_;
  RowDecoder<DbUserExtCompanyInfo> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbUserCompany> NewUserCompany(const Environment& env, const Dialect& dialect) {
  return std::make_shared<UserCompany>(env, dialect);
}

}  // namespace dbHelper::tables
