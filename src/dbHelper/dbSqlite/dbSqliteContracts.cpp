// SQLite contracts: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbContracts> dbSqlite::NewDbSqliteContract(const environment::Environment& env) {
  return dbHelper::tables::NewContracts(env, dbHelper::SqliteDialect());
}
