// SQLite import log: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbImportLog> dbSqlite::NewDbSqliteImportLog(const environment::Environment& env) {
  return dbHelper::tables::NewImportLog(env, dbHelper::SqliteDialect());
}
