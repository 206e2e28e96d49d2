#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Links users to the companies they work for; the claims stage reads the links back from
// userCompanies, whether or not the destination took them.
void userCompany(ImportContext& ctx) {
  CopyRows<dbIface::DbUserCompanyInfo>(
      *ctx.telecomDb, "SELECT user_id, contractor_id FROM contractors_users_rel LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbUserCompanyInfo& link) {
        int64_t userId = 0;
        int64_t contractorId = 0;
        Error err = row.ScanAll(&userId, &contractorId);
        link.UserId = Lookup(ctx.bIds, userId);
        link.CompanyId = Lookup(ctx.companyIds, contractorId);
        ctx.userCompanies[link.UserId];
        return err;
      },
      OneByOne<dbIface::DbUserCompanyInfo>([&](dbIface::DbUserCompanyInfo& link) {
        ctx.userCompanies[link.UserId].push_back(link.CompanyId);
        return ctx.destination.UserCompany->Create(link);
      }));
}

}  // namespace importer
