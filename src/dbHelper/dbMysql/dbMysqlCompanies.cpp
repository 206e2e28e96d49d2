// MySQL companies: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbCompanies> dbMysql::NewDbMysqlCompany(const environment::Environment& env) {
  return dbHelper::tables::NewCompanies(env, dbHelper::MysqlDialect());
}
