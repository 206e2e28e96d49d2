// A fixture for the tables that belong to companies and users (relations, claims, contracts,
// batches): the owners to join with, rows whose owners are missing, and one-row results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "repoTest.h"

namespace repotest {

// A user id of 36 characters: an account without e-mail stores it in the e-mail column.
inline const std::string kNoMailUser = "0a1b2c3d-0000-1000-8000-00000000000f";

// The root company and two others, each with a key of its own.
inline std::vector<DbCompanyInfo> OwnerCompanies() {
  return {{.CompanyId = "default", .ShortName = "Root", .FullName = "Root Inc", .ApiKey = "key-root"},
          {.CompanyId = "acme", .ShortName = "Acme", .FullName = "Acme Ltd", .ApiKey = "key-acme"},
          {.CompanyId = "beta", .ShortName = "Beta", .FullName = "Beta Ltd", .ApiKey = "key-beta"}};
}

// The companies, users and contracts tables (the MySQL delete triggers of companies and users
// update contracts), with OwnerCompanies() in.
class OwnersTest : public RepoTest {
 protected:
  void SetUp() override {
    RepoTest::SetUp();
    if (IsSkipped()) return;
    companies_ = Companies();
    users_ = Users();
    contracts_ = Mysql() ? dbMysql::NewDbMysqlContract(Env()) : dbSqlite::NewDbSqliteContract(Env());
    for (auto c : OwnerCompanies()) ASSERT_FALSE(companies_->Create(c));
  }

  std::shared_ptr<IDbCompanies> companies_;
  std::shared_ptr<IDbUsers> users_;
  std::shared_ptr<IDbContracts> contracts_;
};

// Runs an insert with foreign-key checks off, on one connection: a row whose partners are missing.
inline void InsertOrphan(testsupport::RepoTestDb& db, const std::string& insert) {
  db.Exec(db.Mysql() ? "SET FOREIGN_KEY_CHECKS = 0; " + insert + "; SET FOREIGN_KEY_CHECKS = 1"
                     : "PRAGMA foreign_keys = OFF; " + insert + "; PRAGMA foreign_keys = ON");
}

// A search that succeeded with exactly the one expected row.
template <class E>
void ExpectOneRow(const std::pair<std::vector<E>, Error>& result, const E& expected) {
  ASSERT_FALSE(result.second) << *result.second;
  ASSERT_EQ(result.first.size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json(result.first[0]), nlohmann::ordered_json(expected));
}

}  // namespace repotest
