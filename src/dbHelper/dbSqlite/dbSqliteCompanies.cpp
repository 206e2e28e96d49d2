// SQLite companies: nothing differs beyond the dialect.
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tables/tables.h"

std::shared_ptr<dbIface::IDbCompanies> dbSqlite::NewDbSqliteCompany(const environment::Environment& env) {
  return dbHelper::tables::NewCompanies(env, dbHelper::SqliteDialect());
}
