// What the tests need from their surroundings: the private MariaDB server (its DSN prefix comes in
// AUTH_TEST_MYSQL_DSN), scratch databases on it, and fresh temporary directories.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace sqldb {
class DB;
}

namespace testsupport {

// "root:@tcp(127.0.0.1:PORT)/" from AUTH_TEST_MYSQL_DSN; nullopt when it is not set.
std::optional<std::string> MysqlDsnPrefix();

// For SetUp or a test body: true with the DSN prefix set; without a server, false after marking
// the test skipped (failed when CI is set, where a missing server is a broken setup). The caller
// returns on false: `if (!testsupport::RequireMysql(prefix)) return;`.
bool RequireMysql(std::string& dsnPrefix);

// A new, empty directory, removed with its contents when the test program ends.
std::string TempDir();

// A uniquely named MariaDB database made for one test and dropped when this object goes.
class ScratchMysqlDatabase {
 public:
  // Creates the database; on failure, records a test failure and Dsn() is empty.
  explicit ScratchMysqlDatabase(const std::string& dsnPrefix);
  ~ScratchMysqlDatabase();
  ScratchMysqlDatabase(const ScratchMysqlDatabase&) = delete;
  ScratchMysqlDatabase& operator=(const ScratchMysqlDatabase&) = delete;

  const std::string& Name() const { return name_; }
  // The prefix with the database name appended (no parameters).
  const std::string& Dsn() const { return dsn_; }

 private:
  std::shared_ptr<sqldb::DB> server_;
  std::string name_;
  std::string dsn_;
};

}  // namespace testsupport
