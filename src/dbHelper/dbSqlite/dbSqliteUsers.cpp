// SQLite users: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbUsers> dbSqlite::NewDbSqliteUser(const environment::Environment& env) {
  return dbHelper::tables::NewUsers(env, dbHelper::SqliteDialect());
}
