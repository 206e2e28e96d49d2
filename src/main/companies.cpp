/*
 * Copies legacy contractors into destination companies a chunk at a time through CopyRows. Each
 * row gets a new UUID, and companyIds records it before the write, so it is kept whether or not
 * the destination takes the company. The time-zone id goes through the context's table, and the
 * names are cleaned of quote characters.
 */
#include "dbHelper/ids.h"
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Every legacy contractor becomes a company under a new id.
void companies(ImportContext& ctx) {
  CopyRows<dbIface::DbCompanyInfo>(
      *ctx.telecomDb,
      "SELECT id, shortName, fullName, docsAddress, factAddress, docsPhone, factPhone, inn, kpp, "
      "operatingAccount, rcbic, correspondentAccount, bankName, ogrn, ceoName, timezone_id, "
      "COALESCE(apikey, ''), isFactory FROM contractors LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbCompanyInfo& c) {
        int64_t legacyId = 0;
        int64_t timeZoneId = 0;
        Error err = row.Scan({&legacyId, &c.ShortName, &c.FullName, &c.DocAddress, &c.FactAddress,
                              &c.DocPhone, &c.FactPhone, &c.INN, &c.KPP, &c.OperAcc, &c.BIK, &c.CorrAcc,
                              &c.BankName, &c.OGRN, &c.CEOName, &timeZoneId, &c.ApiKey, &c.IsFactory});
        c.CompanyId = dbHelper::NewUuid();
        // Stored even when the scan failed, under whatever legacyId was decoded.
        ctx.companyIds[legacyId] = c.CompanyId;
        // An id missing from the table yields an empty zone.
        c.TimeZone = Lookup(ctx.timeZones, timeZoneId);
        for (auto* name : {&c.ShortName, &c.FullName}) {
          Strip(*name, '\'');
          Strip(*name, '"');
        }
        // This runs after stripping, so a full name made only of quotes falls back to the short
        // name.
        if (c.FullName.empty()) c.FullName = c.ShortName;
        return err;
      },
      [&](std::span<dbIface::DbCompanyInfo> records) { return ctx.destination.Companies->CreateMany(records, {}); });
}

}  // namespace importer
