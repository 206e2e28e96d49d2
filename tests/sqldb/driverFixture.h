// The fixture the sqldb tests share: one fresh database per test on each driver (a SQLite file in
// a temporary directory, or a scratch database on the MariaDB sandbox), and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "sqldb/sqldb.h"
#include "support/testEnv.h"

namespace sqldbtest {

class DriverTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;

  bool IsMysql() const { return GetParam() == "mysql"; }
  // The data source of this test's database with the given parameters.
  std::string Dsn(std::string_view params) const;
  // Another pool on this test's database.
  std::shared_ptr<sqldb::DB> OpenDb(std::string_view params);
  // The statement with "%N" written as the driver's N-th placeholder ("?" or "$N").
  std::string Sql(std::string_view text) const;
  void MustExec(std::string_view query, const sqldb::Args& args = {});
  // The single value of a one-row, one-column result.
  template <class T>
  std::pair<T, sqldb::Error> QueryOne(std::string_view query, const sqldb::Args& args = {}) {
    T value{};
    auto [rows, err] = db_->Query(query, args);
    if (err) return {value, err};
    if (!rows.Next()) return {value, rows.Err() ? rows.Err() : sqldb::Error("no row")};
    sqldb::Error scanErr = rows.ScanAll(&value);
    return {value, scanErr};
  }

  std::shared_ptr<sqldb::DB> db_;  // with multiStatements=true (MySQL) or _foreign_keys=on (SQLite)

 private:
  std::unique_ptr<testsupport::ScratchMysqlDatabase> scratch_;
  std::string base_;
};

std::string DriverName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace sqldbtest

#define SQLDB_INSTANTIATE_FOR_DRIVERS(Suite)                                                                \
  INSTANTIATE_TEST_SUITE_P(Drivers, Suite, ::testing::Values(std::string("sqlite3"), std::string("mysql")), \
                           ::sqldbtest::DriverName)
