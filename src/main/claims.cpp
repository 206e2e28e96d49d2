#include <algorithm>

#include "main/claimsJson.h"
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

namespace {

// A list without repetitions, in the order of first addition.
struct UserList {
  std::vector<std::string> ids;
  void Add(const std::string& id) {
    if (!Has(id)) ids.push_back(id);
  }
  bool Has(const std::string& id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

void ReadLegacyClaims(ImportContext& ctx) {
  EachRow(
      *ctx.masterDb,
      "SELECT account_id, nameService, claims, access, fromAccount_id, confirmTS FROM account_claims LIMIT " +
          ctx.limit,
      [&](sqldb::Rows& row) {
        std::string accountId, service, claims, access, fromAccountId;
        int64_t confirmTS = 0;
        (void)row.ScanAll(&accountId, &service, &claims, &access, &fromAccountId, &confirmTS);
        ctx.accountClaims[accountId][service] = ParseClaims(claims);
      },
      OnQueryFailure::abort);
}

// The built-in root company, found by its name; empty when there is none.
std::string RootCompanyId(ImportContext& ctx) {
  auto filter = dbIface::Unset<dbIface::DbCompanyInfo>();
  filter.ShortName = "Корневая";
  filter.FullName = "Корневая";
  auto [found, err] = ctx.destination.Companies->GetLike(filter, std::nullopt, "", 0, 1000, false);
  if (err || found.empty()) return "";
  return found.front().CompanyId;
}

struct RoleLists {
  UserList bAdmins, integrators, authAdmins, lkAdmins;
};

// The role a user's legacy claims give it in each of its companies; empty for none. Fills the
// lists the root-company claims are decided by.
std::string RoleOf(const ImportContext& ctx, const std::string& userId, RoleLists& lists) {
  auto account = ctx.accountClaims.find(userId);
  auto has = [&](const std::string& service, const std::string& claim) {
    if (account == ctx.accountClaims.end()) return false;
    auto list = account->second.find(service);
    if (list == account->second.end()) return false;
    return std::find(list->second.begin(), list->second.end(), claim) != list->second.end();
  };
  if (has("b", "admin")) lists.bAdmins.Add(userId);
  if (has("lk", "integrator") || has("lk", "operator")) {
    lists.integrators.Add(userId);
    return "integrator";
  }
  if (has("lk", "adjuster")) return "adjuster";
  if (has("lk", "customer")) return "userMaster";
  if (has("lk", "viewer") || has("b", "dl-sender")) return "userSlave";
  if (has("auth", "admin")) {
    lists.authAdmins.Add(userId);
    return "admin";
  }
  if (has("lk", "admin")) {
    lists.lkAdmins.Add(userId);
    return "developer";
  }
  return "";
}

// Results are not looked at: a claim or link the destination refuses is simply missing.
void Grant(ImportContext& ctx, const std::string& userId, const std::string& companyId, const std::string& role,
           bool link) {
  dbIface::DbClaimInfo claim;
  claim.UserId = userId;
  claim.CompanyId = companyId;
  claim.Role = role;
  if (!ctx.destination.Claims->Create(claim)) Tally().written++;
  if (link && !ctx.destination.UserCompany->Create(dbIface::DbUserCompanyInfo{userId, companyId}))
    Tally().written++;
}

}  // namespace

// Turns each account's legacy per-service claims into one role per company it belongs to,
// then gives the super-administrators and the "b" administrators their claims on the root company.
void claims(ImportContext& ctx, const std::vector<std::string>& superAdmins) {
  ReadLegacyClaims(ctx);
  std::string root = RootCompanyId(ctx);

  RoleLists lists;
  for (const auto& [userId, companyIds] : ctx.userCompanies) {
    if (userId.empty() || companyIds.empty()) continue;
    for (const auto& companyId : companyIds) {
      std::string role = RoleOf(ctx, userId, lists);
      if (!role.empty()) Grant(ctx, userId, companyId, role, false);
    }
  }
  if (root.empty()) return;

  for (const auto& id : superAdmins) Grant(ctx, id, root, "superAdmin", true);
  for (const auto& id : lists.bAdmins.ids) {
    if (std::find(superAdmins.begin(), superAdmins.end(), id) != superAdmins.end()) continue;
    const char* role = lists.authAdmins.Has(id)    ? "admin"
                       : lists.integrators.Has(id) ? "integrator"
                       : lists.lkAdmins.Has(id)    ? "developer"
                                                   : "userMaster";
    Grant(ctx, id, root, role, true);
  }
}

}  // namespace importer
