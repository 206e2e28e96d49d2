#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Relations are not limited to the modem range: the destination refuses those of modems that
// were not imported, and the refusal is reported. Chunks are written in the background.
void modemCompany(ImportContext& ctx) {
  CopyRows<dbIface::DbModemCompanyInfo>(
      *ctx.telecomDb,
      "SELECT contractor_id, radiomodem_id FROM contractors_radiomodems_rel LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbModemCompanyInfo& rel) {
        int64_t contractorId = 0;
        Error err = row.ScanAll(&contractorId, &rel.ModemId);
        rel.CompanyId = Lookup(ctx.companyIds, contractorId);
        return err;
      },
      [&](std::span<dbIface::DbModemCompanyInfo> records) {
        std::vector<bool> refused(records.size());
        for (size_t i = 0; i < records.size(); ++i) refused[i] = !ctx.importedModems.Get(records[i].ModemId);
        return ctx.destination.ModemCompany->CreateMany(records, refused);
      },
      [](const dbIface::DbModemCompanyInfo& rel) {  // the relation table's unique pair
        return std::hash<std::string>{}(rel.CompanyId) * 31 + static_cast<uint64_t>(rel.ModemId);
      });
}

}  // namespace importer
