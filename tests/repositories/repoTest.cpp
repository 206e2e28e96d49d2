/*
 * Reads the names of a table's indexes and triggers from the catalog of whichever dialect the
 * fixture runs on, and builds companies with only a short name set. Names runs the dialect's query
 * with the table as its one bound parameter and gathers the single-column rows into a set, so
 * order and repeats do not matter to the comparisons in the tests; a query error fails the calling
 * test.
 */
#include "repoTest.h"

namespace repotest {

std::set<std::string> RepoTest::Names(const std::string& mysqlText, const std::string& sqliteText,
                                      const std::string& table) {
  auto [rows, err] = Db().Raw().Query(Mysql() ? mysqlText : sqliteText, {table});
  EXPECT_FALSE(err) << err.value_or("");
  std::set<std::string> names;
  // Checking err here stops the loop at once when the query failed, so the result is then an empty
  // set.
  while (!err && rows.Next()) {
    std::string name;
    rows.ScanAll(&name);
    names.insert(name);
  }
  return names;
}

std::set<std::string> RepoTest::Indexes(const std::string& table) {
  // The indexes the creation texts make; not those of keys and UNIQUE columns.
  return Names(
      "SELECT DISTINCT index_name FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
      "table_name = ? AND non_unique = 1",
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", table);
}

// Both queries select by the table the trigger fires on, so triggers that other tables' deletes
// touch are not counted here.
std::set<std::string> RepoTest::Triggers(const std::string& table) {
  return Names(
      "SELECT trigger_name FROM information_schema.triggers WHERE trigger_schema = DATABASE() AND "
      "event_object_table = ?",
      "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?", table);
}

// Every other field keeps its default value.
DbCompanyInfo NewCompany(const std::string& shortName) {
  DbCompanyInfo c;
  c.ShortName = shortName;
  return c;
}

}  // namespace repotest
