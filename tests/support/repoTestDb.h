// A fresh destination for one repository test in either dialect (a new SQLite file, or a new
// database on the MariaDB sandbox), with an Environment whose configuration points at it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "environment/environment.h"
#include "sqldb/sqldb.h"
#include "support/testEnv.h"

namespace testsupport {

enum class TestDialect { Sqlite, Mysql };

// "SQLite" / "MariaDB", for parameterised test names.
std::string DialectName(TestDialect dialect);

// An Environment read from a configuration written into `dir`: [DB] DRIVER and PATH, the log in
// `dir`, plus any extra "SECTION/KEY" settings.
std::shared_ptr<environment::Environment> WriteEnvironment(
    const std::string& dir, const std::string& driver, const std::string& path,
    const std::map<std::string, std::string>& extra = {});

class RepoTestDb {
 public:
  // Without a MariaDB server the MySQL form marks the test skipped (failed under CI) and is not
  // Ready(); the caller returns.
  explicit RepoTestDb(TestDialect dialect, const std::map<std::string, std::string>& extra = {});

  bool Ready() const { return env_ != nullptr; }
  TestDialect Dialect() const { return dialect_; }
  bool Mysql() const { return dialect_ == TestDialect::Mysql; }
  const environment::Environment& Env() const { return *env_; }
  const std::string& Dir() const { return dir_; }
  // A pool of its own on the destination, for looking behind the repositories' back.
  sqldb::DB& Raw();
  // Runs a statement on Raw(), failing the test on error; the affected rows.
  int64_t Exec(const std::string& text, const sqldb::Args& args = {});
  // The first column of the first row as text ("" without rows); fails the test on error.
  std::string Scalar(const std::string& text, const sqldb::Args& args = {});

 private:
  TestDialect dialect_;
  std::string dir_;
  std::string driver_;
  std::string path_;
  std::unique_ptr<ScratchMysqlDatabase> mysqlDb_;
  std::shared_ptr<environment::Environment> env_;
  std::shared_ptr<sqldb::DB> raw_;
};

}  // namespace testsupport
