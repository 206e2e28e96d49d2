// SQLite stations: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbStations> dbSqlite::NewDbSqliteStation(const environment::Environment& env) {
  return dbHelper::tables::NewStations(env, dbHelper::SqliteDialect());
}
