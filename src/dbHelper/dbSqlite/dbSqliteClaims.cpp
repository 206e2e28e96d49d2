// SQLite claims: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbClaims> dbSqlite::NewDbSqliteClaims(const environment::Environment& env) {
  return dbHelper::tables::NewClaims(env, dbHelper::SqliteDialect());
}
