// SQLite sessions: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbSessions> dbSqlite::NewDbSqliteSessions(const environment::Environment& env) {
  return dbHelper::tables::NewSessions(env, dbHelper::SqliteDialect());
}
