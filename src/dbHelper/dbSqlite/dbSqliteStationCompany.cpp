// SQLite station–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbStationCompany> dbSqlite::NewDbSqliteStationCompany(
    const environment::Environment& env) {
  return dbHelper::tables::NewStationCompany(env, dbHelper::SqliteDialect());
}
