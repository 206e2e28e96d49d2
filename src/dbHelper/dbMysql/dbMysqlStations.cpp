// MySQL stations: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbStations> dbMysql::NewDbMysqlStation(const environment::Environment& env) {
  return dbHelper::tables::NewStations(env, dbHelper::MysqlDialect());
}
