// SQLite modems: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbModems> dbSqlite::NewDbSqliteModem(const environment::Environment& env) {
  return dbHelper::tables::NewModems(env, dbHelper::SqliteDialect());
}
