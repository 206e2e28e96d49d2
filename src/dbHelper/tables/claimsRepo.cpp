// Claims: the roles a user holds within a company for a service. The six values of a claim are
// unique: MySQL refuses a repeated claim, SQLite replaces the old row with the new one.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbClaimExtInfo;
using dbIface::DbClaimInfo;

class Claims final : public dbIface::IDbClaims {
 public:
  // The unique clause spans all six claim columns. The decoder's field names follow, in order, the
  // sixteen columns that GetLikeExt selects, so the two lists must change together.
  Claims(const Environment& env, const Dialect& d)
      : t_(env, d,
           {.table = "claims",
            .key = "roleId",
            .unique = "UNIQUE(userId, role, service, claim, options, companyId)"}),
        extDecoder_(RowDecoder<DbClaimExtInfo>::Named(
            {"RoleId", "UserId", "CompanyId", "Role", "Service", "Claim", "Options", "CreateTS", "Email",
             "Phone", "FirstName", "MiddleName", "LastName", "CompanyShortName", "CompanyFullName",
             "CompanyApiKey"})) {}

  void Close() override { t_.Close(); }

  std::pair<int64_t, Error> CountLike(const DbClaimInfo& filter, bool orFlag) override {
    // Keys are std::nullopt, so claims are counted across every company. Only the count is taken
    // from t_.CountLike, and the error returned is always empty.
    return {t_.CountLike(filter, std::nullopt, orFlag).first, std::nullopt};
  }

  // Id and time are always the repository's, whatever the caller put there.
  Error Create(DbClaimInfo& claim) override {
    // The record is taken by reference, so the caller sees the new id and time that the insert
    // stored.
    claim.RoleId = NewUuid();
    claim.CreateTS = NowTS();
    return t_.Insert(claim);
  }

  Error Delete(const DbClaimInfo& filter) override { return t_.DeleteMatching(filter, "like not exist"); }

  std::pair<std::vector<DbClaimInfo>, Error> GetLike(const DbClaimInfo& filter, const std::string& order,
                                                     int64_t offset, int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, std::nullopt, order, offset, limit, orFlag);
  }

  std::pair<std::vector<DbClaimExtInfo>, Error> GetLikeExt(const DbClaimInfo& filter,
                                                           const std::string& order, int64_t offset,
                                                           int64_t limit, bool orFlag) override {
    // The inner select filters, orders and pages the claims alone, and the left joins then add
    // user and company columns. So the limit counts claims, and a claim with no matching user or
    // company still comes back, with those columns empty.
    auto result = t_.GetLikeJoined<DbClaimExtInfo>(
        "SELECT c.roleId, c.userId, c.companyId, c.role, c.service, c.claim, c.options, c.createTS, u.email, "
        "u.phone, u.firstName, u.middleName, u.lastName, comp.shortName, comp.fullName, comp.apiKey "
        "FROM (SELECT * FROM {from} {where} {order} {paging}) c "
        "LEFT JOIN users u ON u.userId = c.userId "
        "LEFT JOIN companies comp ON comp.companyId = c.companyId",
        "c", extDecoder_, filter, std::nullopt, order, offset, limit, orFlag);
    // Unlike GetLike rows, these joined rows have their user id, e-mail and phone passed through
    // ClearPlaceholders.
    for (auto& c : result.first) ClearPlaceholders(c.UserId, c.Email, c.Phone);
    return result;
  }

  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  TableRepo<DbClaimInfo> t_;
  RowDecoder<DbClaimExtInfo> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbClaims> NewClaims(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Claims>(env, dialect);
}

}  // namespace dbHelper::tables
