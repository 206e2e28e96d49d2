// MySQL info: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbInfo> dbMysql::NewDbMysqlInfo(const environment::Environment& env) {
  return dbHelper::tables::NewInfo(env, dbHelper::MysqlDialect());
}
