// SQLite info: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbInfo> dbSqlite::NewDbSqliteInfo(const environment::Environment& env) {
  return dbHelper::tables::NewInfo(env, dbHelper::SqliteDialect());
}
