/*
 * Sets up one destination per repository test: the constructor picks a SQLite file in a new
 * temporary directory or a scratch MariaDB database, writes an ini file there and reads it back as
 * an Environment. Raw opens a separate pool from that Environment's DB setting on first use, and
 * Exec and Scalar go through it, recording failures without stopping the test.
 */
#include "support/repoTestDb.h"

#include <gtest/gtest.h>

#include <fstream>

namespace testsupport {

std::string DialectName(TestDialect dialect) {
  return dialect == TestDialect::Mysql ? "MariaDB" : "SQLite";
}

std::shared_ptr<environment::Environment> WriteEnvironment(const std::string& dir, const std::string& driver,
                                                           const std::string& path,
                                                           const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  sections["DB"]["DRIVER"] = driver;
  sections["DB"]["PATH"] = path;
  sections["LOG"]["PATH"] = dir + "/test.log";
  sections["GENERAL"]["ROLES_PATH"] = dir + "/roles.json";
  sections["GENERAL"]["CLAIMS_PATH"] = dir + "/claims.json";
  for (const auto& [name, value] : extra) {
    auto slash = name.find('/');
    // Extras are applied after the defaults and override them; a name without '/' is used whole as
    // both section and key.
    sections[name.substr(0, slash)][name.substr(slash + 1)] = value;
  }
  std::ofstream(dir + "/roles.json") << "{}";
  std::ofstream(dir + "/claims.json") << "{}";
  std::string cfg = dir + "/test.ini";
  {
    std::ofstream out(cfg);
    for (const auto& [section, keys] : sections) {
      out << "[" << section << "]\n";
      for (const auto& [key, value] : keys) out << key << " = " << value << "\n";
    }
  }
  return environment::NewEnvironment(cfg, dir + "/app");
}

RepoTestDb::RepoTestDb(TestDialect dialect, const std::map<std::string, std::string>& extra)
    : dialect_(dialect), dir_(TempDir()) {
  if (dialect == TestDialect::Mysql) {
    std::string prefix;
    // Each early return leaves env_ null, so Ready() is false.
    if (!RequireMysql(prefix)) return;
    mysqlDb_ = std::make_unique<ScratchMysqlDatabase>(prefix);
    if (mysqlDb_->Dsn().empty()) return;
    driver_ = "mysql";
    path_ = mysqlDb_->Dsn();
  } else {
    driver_ = "sqlite3";
    path_ = dir_ + "/dest.db";
  }
  env_ = WriteEnvironment(dir_, driver_, path_, extra);
}

sqldb::DB& RepoTestDb::Raw() {
  if (!raw_) {
    // Opened once from the Environment's own DB value, so it reaches the same database the
    // repositories use.
    auto [db, err] = sqldb::Open(driver_, env_->GetDB().second);
    if (err) ADD_FAILURE() << "open " << path_ << ": " << *err;
    raw_ = db;
  }
  return *raw_;
}

int64_t RepoTestDb::Exec(const std::string& text, const sqldb::Args& args) {
  auto [n, err] = Raw().Exec(text, args);
  EXPECT_FALSE(err) << text << ": " << err.value_or("");
  return n;
}

std::string RepoTestDb::Scalar(const std::string& text, const sqldb::Args& args) {
  auto [rows, err] = Raw().Query(text, args);
  EXPECT_FALSE(err) << text << ": " << err.value_or("");
  std::optional<std::string> value;
  // Only the first row is read; a NULL first column and an empty result both give "".
  if (!err && rows.Next()) {
    auto scanErr = rows.ScanAll(&value);
    EXPECT_FALSE(scanErr) << text << ": " << scanErr.value_or("");
  }
  return value.value_or("");
}

}  // namespace testsupport
