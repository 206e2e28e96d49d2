// MySQL users: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbUsers> dbMysql::NewDbMysqlUser(const environment::Environment& env) {
  return dbHelper::tables::NewUsers(env, dbHelper::MysqlDialect());
}
