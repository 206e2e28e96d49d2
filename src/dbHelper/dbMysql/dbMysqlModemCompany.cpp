// MySQL modem–company relation: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbModemCompany> dbMysql::NewDbMysqlModemCompany(
    const environment::Environment& env) {
  return dbHelper::tables::NewModemCompany(env, dbHelper::MysqlDialect());
}
