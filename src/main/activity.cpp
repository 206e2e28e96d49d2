#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

// The latest activity day of each account, for the users stage.
void activity(ImportContext& ctx) {
  EachRow(*ctx.masterDb,
          "SELECT entity_uid, DATEDIFF(COALESCE(date_update, '1970-01-01'), '1970-01-01') * 24 * 3600 "
          "FROM last_states LIMIT " + ctx.limit,
          [&](sqldb::Rows& row) {
            std::string entity;
            int64_t seconds = 0;
            (void)row.ScanAll(&entity, &seconds);  // a partial row still counts as it decoded
            auto it = ctx.lastActivity.find(entity);
            if (it == ctx.lastActivity.end()) {
              ctx.lastActivity.emplace(entity, seconds);
            } else if (it->second < seconds) {
              it->second = seconds;
            }
          });
}

}  // namespace importer
