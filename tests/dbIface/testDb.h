// Minimal direct connections for the builder tests: a SQLite file and, when AUTH_TEST_MYSQL_DSN
// names a server, a private MariaDB database. They check that produced texts run on the real
// engines; the repositories' own access layer is tested elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct st_mysql;

namespace dbIfaceTest {

using Error = std::optional<std::string>;

class TestDb {
 public:
  virtual ~TestDb() = default;
  virtual const char* Name() const = 0;
  // Runs one or more statements.
  virtual Error Exec(const std::string& sql) = 0;
  // Inserts one row, every value bound (or escaped) as text, as the repositories pass values.
  virtual Error Insert(const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::string>& values) = 0;
  // Runs a query that must be exactly one statement returning one integer.
  virtual std::pair<int64_t, Error> Count(const std::string& sql) = 0;
  // Reads column 0 of every row as text.
  virtual std::pair<std::vector<std::string>, Error> Texts(const std::string& sql) = 0;
};

// A fresh SQLite file in a temporary directory, foreign keys on; removed on destruction.
std::unique_ptr<TestDb> OpenSqlite();

// A fresh MariaDB database on the server of AUTH_TEST_MYSQL_DSN (dropped on destruction), or null
// with `why` set when no server is configured.
std::unique_ptr<TestDb> OpenMysql(std::string& why);

}  // namespace dbIfaceTest

namespace dbIfaceTest {

// A test run once per engine: GetParam() is "sqlite" or "mariadb".
class DialectTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!Mysql()) {
      db = OpenSqlite();
      return;
    }
    std::string why;
    db = OpenMysql(why);
    if (db) return;
    const char* dsn = std::getenv("AUTH_TEST_MYSQL_DSN");
    if ((dsn && *dsn) || std::getenv("CI")) FAIL() << why;
    GTEST_SKIP() << why;
  }
  bool Mysql() const { return std::string(GetParam()) == "mariadb"; }
  std::unique_ptr<TestDb> db;
};

}  // namespace dbIfaceTest

#define DBIFACE_ON_BOTH_ENGINES(suite)                                             \
  INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values("sqlite", "mariadb"), \
                           [](const auto& info) { return std::string(info.param); })
