// MySQL import log: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbImportLog> dbMysql::NewDbMysqlImportLog(const environment::Environment& env) {
  return dbHelper::tables::NewImportLog(env, dbHelper::MysqlDialect());
}
