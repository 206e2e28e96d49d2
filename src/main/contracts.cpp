/*
 * Copies legacy contracts into destination contracts a chunk at a time. It reads bIds and
 * companyIds, so it must run after the stages that fill them; otherwise every owner falls back to
 * the built-in defaults. Each contract's new id goes into contractIds before the write, whatever
 * the write's outcome, for the batches stage.
 */
#include "dbHelper/ids.h"
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Every legacy contract becomes a contract under a new id; owners the pass does not know fall
// back to the built-in administrator and root company.
void contracts(ImportContext& ctx) {
  CopyRows<dbIface::DbContractInfo>(
      *ctx.telecomDb,
      "SELECT id, comment, number, COALESCE(partner_id, -1), COALESCE(creator_id, -1), "
      "DATEDIFF(COALESCE(gotdate, '1970-01-01'), '1970-01-01') * 24 * 3600, COALESCE(contractor_id, -1) "
      "FROM contracts LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbContractInfo& c) {
        int64_t legacyId = 0;
        int64_t partnerId = 0;
        int64_t creatorId = 0;
        int64_t contractorId = 0;
        // A decoding error is only reported: the record is still written with whatever fields were
        // filled.
        Error err =
            row.ScanAll(&legacyId, &c.Comment, &c.Number, &partnerId, &creatorId, &c.CreateTS, &contractorId);
        c.ContractId = dbHelper::NewUuid();
        ctx.contractIds[legacyId] = c.ContractId;
        c.PartnerUserId = Lookup(ctx.bIds, partnerId);
        c.CreatorUserId = Lookup(ctx.bIds, creatorId);
        c.CompanyId = Lookup(ctx.companyIds, contractorId);
        // The -1 test forces the fallback even if the map ever held a -1 key, since -1 stands for
        // a NULL column.
        if (c.CreatorUserId.empty() || creatorId == -1) c.CreatorUserId = "slaveAdmin";
        if (c.PartnerUserId.empty() || partnerId == -1) c.PartnerUserId = "slaveAdmin";
        if (c.CompanyId.empty() || contractorId == -1) c.CompanyId = "default";
        return err;
      },
      [&](std::span<dbIface::DbContractInfo> records) { return ctx.destination.Contracts->CreateMany(records, {}); });
}

}  // namespace importer
