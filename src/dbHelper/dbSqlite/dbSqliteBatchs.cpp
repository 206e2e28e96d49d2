// SQLite batches: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbBatches> dbSqlite::NewDbSqliteBatch(const environment::Environment& env) {
  return dbHelper::tables::NewBatches(env, dbHelper::SqliteDialect());
}
