// The fixture of the repository suite: every test runs once per dialect, each on a fresh
// destination, and builds its repositories through the named constructors of that dialect.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbHelper/dbIface/dbIface.h"
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/dbSqlite/dbSqlite.h"
#include "dbHelper/tableRepo.h"
#include "support/repoTestDb.h"

// Records are written with designated initializers naming only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace repotest {

using namespace dbIface;
using testsupport::TestDialect;
using Keys = std::optional<std::vector<std::string>>;

class RepoTest : public testing::TestWithParam<TestDialect> {
 protected:
  // Settings beyond DB / DRIVER and PATH, as "SECTION/KEY".
  virtual std::map<std::string, std::string> Settings() const { return {}; }

  void SetUp() override {
    db_ = std::make_unique<testsupport::RepoTestDb>(GetParam(), Settings());
    if (!db_->Ready()) GTEST_SKIP();
  }

  bool Mysql() const { return db_->Mysql(); }
  const environment::Environment& Env() const { return db_->Env(); }
  testsupport::RepoTestDb& Db() { return *db_; }
  const dbHelper::Dialect& Dialect() const {
    return Mysql() ? dbHelper::MysqlDialect() : dbHelper::SqliteDialect();
  }

  std::shared_ptr<IDbCompanies> Companies() {
    return Mysql() ? dbMysql::NewDbMysqlCompany(Env()) : dbSqlite::NewDbSqliteCompany(Env());
  }
  std::shared_ptr<IDbUsers> Users() {
    return Mysql() ? dbMysql::NewDbMysqlUser(Env()) : dbSqlite::NewDbSqliteUser(Env());
  }
  std::shared_ptr<IDbInfo> Info() {
    return Mysql() ? dbMysql::NewDbMysqlInfo(Env()) : dbSqlite::NewDbSqliteInfo(Env());
  }
  std::shared_ptr<IDbImportLog> ImportLog() {
    return Mysql() ? dbMysql::NewDbMysqlImportLog(Env()) : dbSqlite::NewDbSqliteImportLog(Env());
  }

  // The contracts table, which the companies' and users' delete rules point at. It is built with
  // the frame itself, as its repository would.
  std::unique_ptr<dbHelper::TableRepo<DbContractInfo>> Contracts() {
    return std::make_unique<dbHelper::TableRepo<DbContractInfo>>(
        Env(), Dialect(),
        dbHelper::TableSpec{.table = "contracts", .key = "contractId", .noIndex = {"comment"}});
  }

  // The tables the delete rules of companies and users write to, as the database helper makes
  // them, and the root company users fall back to.
  void BaseSchema() {
    Companies();
    Users();
    Contracts();
    DbCompanyInfo root{.CompanyId = "default", .ShortName = "root"};
    ASSERT_FALSE(Companies()->Create(root));
  }

  // Index names of a table, and (MySQL) the names of its triggers.
  std::set<std::string> Indexes(const std::string& table);
  std::set<std::string> Triggers(const std::string& table);
  std::set<std::string> Names(const std::string& mysqlText, const std::string& sqliteText,
                              const std::string& table);

 private:
  std::unique_ptr<testsupport::RepoTestDb> db_;
};

inline std::string ParamName(const testing::TestParamInfo<TestDialect>& info) {
  return testsupport::DialectName(info.param);
}

// A company with the given short name and a fresh id and key.
DbCompanyInfo NewCompany(const std::string& shortName);

}  // namespace repotest

#define REPO_TEST_ON_BOTH_DIALECTS(Fixture)                                                                  \
  INSTANTIATE_TEST_SUITE_P(                                                                                  \
      Dialects, Fixture, testing::Values(testsupport::TestDialect::Sqlite, testsupport::TestDialect::Mysql), \
      repotest::ParamName)
