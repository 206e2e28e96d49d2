/*
 * Builds each dialect once, as a function-local static on first call, and hands out a reference to
 * it. It also writes the table of bound ids for the access check in the form each server accepts.
 */
#include "dbHelper/dialect.h"

namespace dbHelper {

std::string Dialect::ValueRows(size_t n) const {
  std::string out;
  if (mysql) {
    // VALUES ROW(?) is MySQL-only and MariaDB's VALUES (?) is refused by MySQL; a union of
    // one-value selects is read alike by both.
    out = "SELECT * FROM (";
    // For n = 3: SELECT * FROM (SELECT ? AS id UNION ALL SELECT ? UNION ALL SELECT ?) v; only the
    // first select names the column, and the union uses that name for all rows.
    for (size_t i = 0; i < n; ++i) out += i == 0 ? "SELECT ? AS id" : " UNION ALL SELECT ?";
    return out + ") v";
  }
  out = "VALUES ";
  // For n = 3: VALUES (?),(?),(?).
  for (size_t i = 0; i < n; ++i) out += i == 0 ? "(?)" : ",(?)";
  return out;
}

const Dialect& MysqlDialect() {
  // Plain CREATE INDEX is enough here because, with Ensure::Probe, the creation text runs only
  // when the count probe fails.
  static const Dialect d{
      .mysql = true,
      .driver = "mysql",
      .dsnOption = "clientFoundRows=true",
      .ensure = Ensure::Probe,
      .triggers = true,
      .indexStatement = "CREATE INDEX %s_%s ON %s (%s); ",
      .uniqueSuffix = "",
      .recreate = &dbIface::RecreateTableMysql,
      .foreignKeysOn = "SET FOREIGN_KEY_CHECKS = 1",
      .userCompany = "usercompany",
      .modemCompany = "modemcompany",
      .stationCompany = "stationcompany",
      .derivedAlias = " t",
      .userCompanyDeleteFailure = "id not exist",
      .contractsDeleteKeepsDriverError = true,
      .logCountsReportErrors = false,
  };
  return d;
}

const Dialect& SqliteDialect() {
  static const Dialect d{
      .mysql = false,
      .driver = "sqlite3",
      .dsnOption = "",
      .ensure = Ensure::Always,
      .triggers = false,
      .indexStatement = "CREATE INDEX IF NOT EXISTS %s_%s ON %s (%s); ",
      .uniqueSuffix = " ON CONFLICT REPLACE",
      .recreate = &dbIface::RecreateTable,
      .foreignKeysOn = "PRAGMA foreign_keys = ON",
      .userCompany = "userCompany",
      .modemCompany = "modemCompany",
      .stationCompany = "stationCompany",
      .derivedAlias = "",
      .userCompanyDeleteFailure = "like not exist",
      .contractsDeleteKeepsDriverError = false,
      .logCountsReportErrors = true,
  };
  return d;
}

}  // namespace dbHelper
