// MySQL user–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbUserCompany> dbMysql::NewDbMysqlUserCompany(const environment::Environment& env) {
  return dbHelper::tables::NewUserCompany(env, dbHelper::MysqlDialect());
}
