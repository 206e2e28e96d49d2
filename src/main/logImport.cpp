#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Leaves in importlog the translation of every legacy identifier the pass met, for the
// systems that still hold legacy ids.
void logImport(ImportContext& ctx) {
  const std::pair<const std::map<int64_t, std::string>*, const char*> maps[] = {
      {&ctx.companyIds, "companyId"}, {&ctx.contractIds, "contractId"}, {&ctx.batchIds, "batchId"},
      {&ctx.bIds, "bId"},             {&ctx.lkIds, "lkId"},
  };
  ChunkedWrites<dbIface::DbImportLogInfo> pending(
      ctx.chunkRows, [&](std::span<dbIface::DbImportLogInfo> rows) { return ctx.destination.ImportLog->CreateMany(rows, {}); });
  for (const auto& [map, type] : maps) {
    for (const auto& [legacyId, newId] : *map) {
      Tally().read++;
      pending.Add({newId, std::to_string(legacyId), type}, std::nullopt);
    }
  }
  pending.Flush();
}

}  // namespace importer
