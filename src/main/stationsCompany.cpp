/*
 * Copies the legacy station–company links in chunks, translating each contractor id to its new
 * company id with Lookup in ctx.companyIds, which an earlier stage fills.
 */
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

void stationsCompany(ImportContext& ctx) {
  CopyRows<dbIface::DbStationCompanyInfo>(
      *ctx.telecomDb, "SELECT station_id, contractor_id FROM stations_contractors_rel LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbStationCompanyInfo& rel) {
        int64_t contractorId = 0;
        Error err = row.ScanAll(&rel.StationId, &contractorId);
        rel.CompanyId = Lookup(ctx.companyIds, contractorId);
        return err;
      },
      [&](std::span<dbIface::DbStationCompanyInfo> records) { return ctx.destination.StationCompany->CreateMany(records, {}); });
}

}  // namespace importer
