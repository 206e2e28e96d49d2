/*
 * Sets up one database per test for the driver named by the test parameter: either a scratch MySQL
 * database or a test.db file in a temporary directory. SetUp records that database's data source
 * in base_. Dsn adds parameters to base_, OpenDb opens further pools on the same database, and Sql
 * rewrites "%N" markers into the driver's placeholder form.
 */
#include "driverFixture.h"

namespace sqldbtest {

void DriverTest::SetUp() {
  if (IsMysql()) {
    std::string prefix;
    // When RequireMysql returns false, SetUp returns here without opening anything, so db_ stays
    // empty.
    if (!testsupport::RequireMysql(prefix)) return;
    scratch_ = std::make_unique<testsupport::ScratchMysqlDatabase>(prefix);
    ASSERT_FALSE(scratch_->Dsn().empty());
    base_ = scratch_->Dsn();
    db_ = OpenDb("multiStatements=true");
  } else {
    base_ = testsupport::TempDir() + "/test.db";
    db_ = OpenDb("_foreign_keys=on");
  }
  ASSERT_TRUE(db_);
}

std::string DriverTest::Dsn(std::string_view params) const {
  // For example, params "a=1" on base "/tmp/x/test.db" gives "/tmp/x/test.db?a=1"; an empty view
  // returns the base alone.
  return params.empty() ? base_ : base_ + "?" + std::string(params);
}

std::shared_ptr<sqldb::DB> DriverTest::OpenDb(std::string_view params) {
  auto [db, err] = sqldb::Open(GetParam(), Dsn(params));
  EXPECT_EQ(err, std::nullopt);
  return db;
}

std::string DriverTest::Sql(std::string_view text) const {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' counts only when a digit follows. For "%12", MySQL gets "?" and SQLite gets "$12"; a
    // lone or trailing '%' is copied as it is.
    if (text[i] == '%' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      out += IsMysql() ? "?" : "$";
      while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        ++i;
        if (!IsMysql()) out += text[i];
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

void DriverTest::MustExec(std::string_view query, const sqldb::Args& args) {
  auto [n, err] = db_->Exec(query, args);
  EXPECT_EQ(err, std::nullopt) << "in: " << query;
}

// Each instantiated test is named after its driver string, such as "sqlite3" or "mysql".
std::string DriverName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace sqldbtest
