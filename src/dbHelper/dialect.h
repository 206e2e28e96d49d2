// What differs between the MySQL and the SQLite dialect, and nothing else. Every table
// repository is written once against a Dialect; dbMysql/ and dbSqlite/ only choose the instance.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dbHelper/dbIface/sqlHelper.h"

namespace dbHelper {

// How a constructor makes sure its table exists: probe with a count and run the creation text
// only when that fails, or run the creation text ("IF NOT EXISTS" statements) every time, or run
// the table statement every time and then each index statement on its own, ignoring failures (an
// index that exists already refuses a second plain CREATE INDEX).
enum class Ensure { Probe, Always, EachIndex };

struct Dialect {
  bool mysql;
  std::string driver;  // "mysql" or "sqlite3"
  // Appended to the environment's connection text when its driver is this one. MySQL counts
  // matched rows as affected, so an UPDATE that writes equal values still reports its row.
  std::string dsnOption;
  Ensure ensure;               // the default; a table may choose the other form
  bool triggers;               // MySQL carries the delete rules as triggers; SQLite has none
  std::string indexStatement;  // filled with table, column, table, column
  std::string uniqueSuffix;    // after a multi-column UNIQUE(...) rule
  std::string (*recreate)(const std::string& table, const std::string& temporary, const std::string& creation,
                          const std::string& extra);
  // Turns the foreign-key checks back on, after a rebuild text that turned them off stopped early.
  std::string foreignKeysOn;
  // Relation table names.
  std::string userCompany, modemCompany, stationCompany;
  // Alias of the derived table of reachable ids in the access check ("" when none is needed).
  std::string derivedAlias;
  // The texts and behaviours of single tables that differ.
  std::string userCompanyDeleteFailure;  // "id not exist" / "like not exist"
  bool contractsDeleteKeepsDriverError;  // MySQL passes the driver's error on
  bool logCountsReportErrors;            // SQLite reports failed counts of logs and import log

  // The n-th placeholder of a statement written out in full: "?" or "$n".
  std::string Ph(int n) const { return mysql ? "?" : "$" + std::to_string(n); }
  // Paging clause bound with the limit, then the offset.
  std::string Paging() const { return mysql ? "LIMIT ? OFFSET ?" : "LIMIT $3 OFFSET $4"; }
  // The dialect's search fragments of a filter record, one per set field.
  template <dbIface::Record R>
  std::vector<std::string> Likes(const R& filter, const std::string& prefix = "") const {
    return mysql ? dbIface::StructToLikesMysql(filter, prefix) : dbIface::StructToLikes(filter, prefix);
  }
  // A table of n one-column rows, each a bound value: the ids of the access check.
  std::string ValueRows(size_t n) const;
};

const Dialect& MysqlDialect();
const Dialect& SqliteDialect();

}  // namespace dbHelper
