// MySQL logs: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbLogs> dbMysql::NewDbMysqlLogs(const environment::Environment& env) {
  return dbHelper::tables::NewLogs(env, dbHelper::MysqlDialect());
}
