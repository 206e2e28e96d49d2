// MySQL contracts: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbContracts> dbMysql::NewDbMysqlContract(const environment::Environment& env) {
  return dbHelper::tables::NewContracts(env, dbHelper::MysqlDialect());
}
