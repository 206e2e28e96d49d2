/*
 * Opens the table pool, runs creation texts so that any failure is fatal, and probes a table by
 * counting its rows.
 */
#include "dbHelper/tableRepo.h"

namespace dbHelper {

std::shared_ptr<sqldb::DB> OpenPool(const environment::Environment& env, const Dialect& dialect) {
  auto [driver, dsn] = env.GetDB();
  // The dialect's option is added only for its own driver's DSN, after '?', or after '&' when a
  // query part already exists.
  if (driver == dialect.driver && !dialect.dsnOption.empty())
    dsn += (dsn.find('?') == std::string::npos ? "?" : "&") + dialect.dsnOption;
  auto [db, err] = sqldb::Open(driver, dsn);
  if (err) env.Log->Fatal(*err);
  return db;
}

void CreateOrDie(const environment::Environment& env, sqldb::DB& db, const std::string& text) {
  if (auto err = db.Exec(text).second) env.Log->Fatal(*err);
}

bool TableProbe(sqldb::DB& db, const std::string& table) {
  auto [rows, err] = db.Query("SELECT COUNT(*) FROM " + table);
  if (err) return false;
  // Draining the rows lets an error that arises while reading show in Err.
  while (rows.Next()) {
  }
  return !rows.Err();
}

}  // namespace dbHelper
