// MySQL claims: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbClaims> dbMysql::NewDbMysqlClaims(const environment::Environment& env) {
  return dbHelper::tables::NewClaims(env, dbHelper::MysqlDialect());
}
