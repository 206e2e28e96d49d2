// SQLite modem–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbModemCompany> dbSqlite::NewDbSqliteModemCompany(
    const environment::Environment& env) {
  return dbHelper::tables::NewModemCompany(env, dbHelper::SqliteDialect());
}
