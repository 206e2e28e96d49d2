#include "dbHelper/ids.h"
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Every legacy batch becomes a batch under a new id. The id is kept in batchIds even when the
// destination refuses the batch; its modems then land in the built-in batch "delete".
void batches(ImportContext& ctx) {
  CopyRows<dbIface::DbBatchInfo>(
      *ctx.telecomDb,
      "SELECT id, COALESCE(contract_id, -1), comment, description, "
      "DATEDIFF(COALESCE(gotdate, '1970-01-01'), '1970-01-01') * 24 * 3600, document, "
      "COALESCE(sender, ''), COALESCE(receiver, ''), latitude, longitude, COALESCE(device, 0), "
      "COALESCE(warehouse, 0) FROM batches LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbBatchInfo& b) {
        int64_t legacyId = 0;
        int64_t contractId = 0;
        Error err = row.Scan({&legacyId, &contractId, &b.Comment, &b.Description, &b.CreateTS, &b.Document,
                              &b.Sender, &b.Receiver, &b.Latitude, &b.Longitude, &b.Device, &b.Warehouse});
        b.BatchId = dbHelper::NewUuid();
        ctx.batchIds[legacyId] = b.BatchId;
        b.ContractId = Lookup(ctx.contractIds, contractId);
        Strip(b.Comment, '\'');
        if (b.ContractId.empty() || contractId == -1) b.ContractId = "delete";
        return err;
      },
      [&](std::span<dbIface::DbBatchInfo> records) {
        auto errors = ctx.destination.Batches->CreateMany(records, {});
        for (size_t i = 0; i < records.size(); ++i)
          if (errors[i]) ctx.refusedBatches.insert(records[i].BatchId);
        return errors;
      });
}

}  // namespace importer
