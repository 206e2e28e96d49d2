// MySQL station–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbStationCompany> dbMysql::NewDbMysqlStationCompany(
    const environment::Environment& env) {
  return dbHelper::tables::NewStationCompany(env, dbHelper::MysqlDialect());
}
