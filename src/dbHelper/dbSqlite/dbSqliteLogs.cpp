// SQLite logs: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbLogs> dbSqlite::NewDbSqliteLogs(const environment::Environment& env) {
  return dbHelper::tables::NewLogs(env, dbHelper::SqliteDialect());
}
