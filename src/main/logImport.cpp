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
  for (const auto& [map, type] : maps) {
    for (const auto& [legacyId, newId] : *map) {
      dbIface::DbImportLogInfo row{newId, std::to_string(legacyId), type};
      Tally().read++;
      Error err = ctx.destination.ImportLog->Create(row);
      if (!err) Tally().written++;
      printlnErr(err, row);
    }
  }
}

}  // namespace importer
