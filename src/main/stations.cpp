#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// Base stations keep their ids; the station's own number is its PIN code, and its legacy
// texts are folded into the one comment the destination has.
void stations(ImportContext& ctx) {
  CopyRows<dbIface::DbStationInfo>(
      *ctx.telecomDb,
      "SELECT id, bstype, COALESCE(latitude, 0), COALESCE(longitude, 0), comment, configuration, address, "
      "DATEDIFF(COALESCE(date_add, '1970-01-01'), '1970-01-01') * 24 * 3600, softWare, hardWare "
      "FROM stations LIMIT " + ctx.limit,
      ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbStationInfo& s) {
        std::string bsType, comment, configuration, address, software, hardware;
        double latitude = 0, longitude = 0;
        Error err = row.Scan({&s.StationId, &bsType, &latitude, &longitude, &comment, &configuration,
                              &address, &s.CreateTS, &software, &hardware});
        Strip(address, '\'');
        Strip(configuration, '\'');
        s.AccessMode = "pinCodeSingle";
        s.AccessCode = s.StationId;
        s.BatchId = "unknown";
        for (const auto* text : {&comment, &software, &hardware, &configuration, &address}) {
          if (!text->empty()) s.Comment += *text + "\n";
        }
        return err;
      },
      [&](std::span<dbIface::DbStationInfo> records) { return ctx.destination.Stations->CreateMany(records, {}); });
}

}  // namespace importer
