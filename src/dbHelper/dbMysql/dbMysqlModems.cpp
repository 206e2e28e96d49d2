// MySQL modems: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbModems> dbMysql::NewDbMysqlModem(const environment::Environment& env) {
  return dbHelper::tables::NewModems(env, dbHelper::MysqlDialect());
}
