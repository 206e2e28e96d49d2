// MySQL sessions: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbSessions> dbMysql::NewDbMysqlSessions(const environment::Environment& env) {
  return dbHelper::tables::NewSessions(env, dbHelper::MysqlDialect());
}
