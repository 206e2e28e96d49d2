// SQLite user–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbUserCompany> dbSqlite::NewDbSqliteUserCompany(
    const environment::Environment& env) {
  return dbHelper::tables::NewUserCompany(env, dbHelper::SqliteDialect());
}
