// MySQL batches: nothing differs beyond the dialect.
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbBatches> dbMysql::NewDbMysqlBatch(const environment::Environment& env) {
  return dbHelper::tables::NewBatches(env, dbHelper::MysqlDialect());
}
