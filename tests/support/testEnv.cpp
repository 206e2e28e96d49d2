/*
 * Provides the tests' surroundings: the MariaDB DSN prefix from AUTH_TEST_MYSQL_DSN, with a skip
 * or failure when it is missing, temporary directories kept in a process-wide list that is deleted
 * at exit, and scratch databases. ScratchMysqlDatabase keeps its server pool from construction to
 * destruction so that the drop can run.
 */
#include "support/testEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "sqldb/sqldb.h"

namespace testsupport {

namespace {

// Removes the temporary directories when the program ends.
class TempDirs {
 public:
  ~TempDirs() {
    std::error_code ec;
    // Runs at program exit for the static list; errors are ignored through ec.
    for (const auto& dir : dirs_) std::filesystem::remove_all(dir, ec);
  }
  void Add(std::string dir) {
    std::lock_guard lock(mu_);
    dirs_.push_back(std::move(dir));
  }

 private:
  std::mutex mu_;
  std::vector<std::string> dirs_;
};

TempDirs& Dirs() {
  static TempDirs dirs;
  return dirs;
}

void SkipWithoutMysql() {
  // GTEST_SKIP returns only from this helper, so RequireMysql still returns false for its caller
  // to stop on.
  GTEST_SKIP() << "AUTH_TEST_MYSQL_DSN is not set: no MariaDB server for this test";
}

}  // namespace

std::optional<std::string> MysqlDsnPrefix() {
  const char* value = std::getenv("AUTH_TEST_MYSQL_DSN");
  // An empty value counts as unset.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

bool RequireMysql(std::string& dsnPrefix) {
  if (auto prefix = MysqlDsnPrefix()) {
    dsnPrefix = *prefix;
    return true;
  }
  const char* ci = std::getenv("CI");
  if (ci && *ci) {
    ADD_FAILURE()
        << "AUTH_TEST_MYSQL_DSN is not set: the MariaDB tests cannot run (start scripts/mariadb-sandbox.sh)";
  } else {
    SkipWithoutMysql();
  }
  return false;
}

std::string TempDir() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "auth-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the new path.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "mkdtemp failed under " << base;
    return {};
  }
  Dirs().Add(pattern);
  return pattern;
}

ScratchMysqlDatabase::ScratchMysqlDatabase(const std::string& dsnPrefix) {
  // Unique across the test processes running side by side and across earlier runs.
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}();
  // For example t_<pid>_<salt>_0, then _1 for the next database of the same process.
  name_ = "t_" + std::to_string(getpid()) + "_" + std::to_string(salt) + "_" + std::to_string(counter++);
  auto [server, err] = sqldb::Open("mysql", dsnPrefix);
  if (err) {
    ADD_FAILURE() << *err;
    return;
  }
  server_ = server;
  server_->SetMaxIdleConns(1);
  if (auto [n, createErr] = server_->Exec("CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4");
      createErr) {
    ADD_FAILURE() << *createErr;
    return;
  }
  // dsn_ is set only after CREATE succeeds, so the destructor drops only a database this object
  // made.
  dsn_ = dsnPrefix + name_;
}

ScratchMysqlDatabase::~ScratchMysqlDatabase() {
  if (!dsn_.empty()) {
    if (auto [n, err] = server_->Exec("DROP DATABASE IF EXISTS `" + name_ + "`"); err) ADD_FAILURE() << *err;
  }
}

}  // namespace testsupport
