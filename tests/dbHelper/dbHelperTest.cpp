/*
 * Tests the helper that prepares the authentication database, run once against a SQLite file and
 * once against a scratch MariaDB database through one parameterized fixture. Each test writes a
 * configuration and legacy account files into a temporary directory, lets NewDbHelper create or
 * upgrade the destination, and then reads it back through sqldb as text rows with columns joined
 * by "|". Snapshot and ExpectUnchanged compare whole databases to show that a second construction
 * changes nothing. Death tests check the exit status, stderr and log text of failed starts, and
 * the last test checks that database creation quotes an awkward name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "dbHelper/dbHelper.h"
#include "dbHelper/dbIface/checkPass.h"
#include "dbHelper/dbIface/sqlHelper.h"
#include "dbHelper/dbMysql/dbMysql.h"
#include "sqldb/sqldb.h"
#include "support/importerRun.h"
#include "support/legacyFiles.h"
#include "support/testEnv.h"

namespace dbHelper {
namespace {

using namespace helperTest;

// Written as ROOT_APIKEY and expected back as the default company's apiKey.
const std::string kRootKey = "rootkey0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijkl";
// The key and IV phrases encrypt the legacy account values; the last two are the administrator and
// guest fallback passwords written into every configuration.
const AccountSettings kSettings{"k3yphrase0f35charactersabcdefghijkl", "iv4phrase012", "admpw", "gstpw"};

// Whole seconds, so timestamps the helper stores can be bracketed by a reading before and after it
// runs.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Returns the path so a call can be nested inside the text that names the file.
std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The cast through unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The configuration of one pass: destination, log and legacy account files in `dir`.
std::shared_ptr<environment::Environment> NewEnv(const std::string& dir, const std::string& driver,
                                                 const std::string& path) {
  // The log, the legacy account file, the station file and the helper.log read by the death tests
  // all live in dir, so each test's files stay apart.
  const std::string cfg =
      WriteFile(dir + "/helper.ini",
                "[LOG]\nPATH = " + dir + "/helper.log\n[DB]\nDRIVER = " + driver + "\nPATH = " + path +
                    "\nROOT_APIKEY = " + kRootKey + "\nOLD_PASS_PATH = " + dir +
                    "/old.ini\nBS_CONFIG = " + dir + "/bs.ini\nACCOUNT_KEY_PHRASE = " + kSettings.keyPhrase +
                    "\nACCOUNT_IV_PHRASE = " + kSettings.ivPhrase +
                    "\nADMIN_FALLBACK_PASSWORD = admpw\nGUEST_FALLBACK_PASSWORD = gstpw\n");
  return environment::NewEnvironment(cfg, dir + "/helper");
}

// A destination database in one dialect: a SQLite file or a scratch MariaDB database.
class Helper : public ::testing::TestWithParam<const char*> {
 protected:
  // For SQLite the destination is a file in the test's own directory; for MariaDB a scratch
  // database is made from the server prefix RequireMysql supplies.
  void SetUp() override {
    dir = testsupport::TempDir();
    if (!Mysql()) {
      path = dir + "/auth.db";
      return;
    }
    std::string prefix;
    if (!testsupport::RequireMysql(prefix)) {
      // When no server is available the test fails, unless RequireMysql already marked it skipped.
      if (!IsSkipped()) FAIL() << "no MariaDB server";
      return;
    }
    scratch = std::make_unique<testsupport::ScratchMysqlDatabase>(prefix);
    ASSERT_FALSE(scratch->Dsn().empty());
    path = scratch->Dsn();
  }

  bool Mysql() const { return std::string(GetParam()) == "mariadb"; }
  std::shared_ptr<environment::Environment> Env() { return NewEnv(dir, Mysql() ? "mysql" : "sqlite3", path); }

  // Each call opens a fresh handle; for SQLite the query option turns on foreign-key checks for
  // this test connection.
  std::shared_ptr<sqldb::DB> Open() {
    auto [db, err] =
        Mysql() ? sqldb::Open("mysql", path) : sqldb::Open("sqlite3", path + "?_foreign_keys=on");
    EXPECT_FALSE(err) << *err;
    return db;
  }
  void Exec(const std::string& sql) {
    auto [affected, err] = Open()->Exec(sql);
    (void)affected;
    // ASSERT only leaves this helper, so callers check HasFatalFailure before going on.
    ASSERT_FALSE(err) << sql << ": " << *err;
  }
  // Every row of a query, columns joined by "|", NULL as "NULL".
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> out;
    auto [rows, err] = Open()->Query(sql);
    if (err) {
      ADD_FAILURE() << sql << ": " << *err;
      return out;
    }
    // One optional string per column, so a SQL NULL scans to an empty optional and prints as
    // "NULL".
    std::vector<std::optional<std::string>> cells(rows.Columns().size());
    std::vector<sqldb::Dest> dest;
    for (auto& c : cells) dest.emplace_back(&c);
    while (rows.Next()) {
      EXPECT_FALSE(rows.Scan(dest));
      std::string line;
      for (size_t i = 0; i < cells.size(); ++i) line += (i ? "|" : "") + cells[i].value_or("NULL");
      out.push_back(line);
    }
    EXPECT_FALSE(rows.Err());
    return out;
  }
  // The first and only cell of COUNT(*), parsed back into a number.
  int64_t Count(const std::string& table) { return std::stoll(Rows("SELECT COUNT(*) FROM " + table).at(0)); }

  std::vector<std::string> TableNames() {
    auto names =
        Rows(Mysql() ? "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                     : "SELECT name FROM sqlite_master WHERE type = 'table'");
    // Lowercased and sorted so both engines compare equal to kTables whatever case the server
    // reports.
    for (auto& n : names) n = Lower(n);
    std::sort(names.begin(), names.end());
    return names;
  }

  // What a construction could change: the rows of every table, the tables' definitions, and
  // what a rebuild leaves behind: MySQL triggers under new names, SQLite indexes named after
  // the copy ("users0_email"). SQLite constructors add their own-named indexes back after a
  // rebuild; those are left out.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> all;
    for (const auto& table : TableNames()) {
      all.push_back("table " + table);
      // Ordering by the first column keeps the row order independent of each engine's scan order.
      for (auto& row : Rows("SELECT * FROM " + table + " ORDER BY 1")) all.push_back(row);
    }
    // In LIKE the underscore is a one-character wildcard, so it is escaped; the pattern then
    // matches only names containing "0_", the objects named after a rebuild copy.
    auto schema = Mysql()
                      ? Rows(
                            "SELECT TABLE_NAME, COLUMN_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                            "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1, 2, 3")
                      : Rows(
                            "SELECT type, name, tbl_name, sql FROM sqlite_master "
                            "WHERE type = 'table' OR name LIKE '%0\\_%' ESCAPE '\\' ORDER BY name");
    // Triggers are only gathered for MySQL, as the SQLite query above lists only tables and
    // copy-named objects.
    if (Mysql()) {
      for (auto& row : Rows("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                            "DATABASE() ORDER BY 1"))
        schema.push_back(row);
    }
    all.insert(all.end(), schema.begin(), schema.end());
    return all;
  }

  std::string dir;
  std::string path;
  std::unique_ptr<testsupport::ScratchMysqlDatabase> scratch;
};

// Names what a construction added to or removed from a snapshot, instead of two long lists.
void ExpectUnchanged(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // set_difference needs sorted input and works as a multiset, so a line that appears one more
  // time after than before is still reported as added.
  std::vector<std::string> a = before, b = after, gone, added;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
  for (const auto& line : gone) ADD_FAILURE() << "gone: " << line;
  for (const auto& line : added) ADD_FAILURE() << "added: " << line;
  EXPECT_EQ(after.size(), before.size());
}

// Sorted and lowercase, the form TableNames returns.
const std::vector<std::string> kTables = {
    "batches",      "claims", "companies", "contracts",      "importlog", "info",        "logs",
    "modemcompany", "modems", "sessions",  "stationcompany", "stations",  "usercompany", "users"};

TEST_P(Helper, EmptyDatabaseGetsTheSchemaAndTheBuiltInRecords) {
  // The station file gives BS_ID, from which the superAdmin password is derived.
  WriteFile(dir + "/bs.ini", "[BASE_STATION]\nBS_ID = BS-0042\n");
  // The administrator comes from the account file, the guest (absent there) falls back.
  WriteFile(dir + "/old.ini", "[AUTH]\nUSER_ADMIN = " + Stored(kSettings, PadMarker("chief@example.ru")) +
                                  "\nPASS_ADMIN = " + Stored(kSettings, PadZeros("Adm1nPass")) + "\n");
  // before and after bracket every timestamp the construction writes.
  const int64_t before = Now();
  DbHelper db = NewDbHelper(*Env());
  const int64_t after = Now();

  EXPECT_EQ(TableNames(), kTables);
  auto info = Rows("SELECT version, updateTS FROM info");
  ASSERT_EQ(info.size(), 1u);
  // Exactly one info row, recording version 3, with an update time inside the construction's
  // window.
  EXPECT_EQ(info[0].substr(0, 2), "3|");
  EXPECT_GE(std::stoll(info[0].substr(2)), before);
  EXPECT_LE(std::stoll(info[0].substr(2)), after);

  EXPECT_EQ(Rows("SELECT companyId, shortName, fullName, apiKey FROM companies"),
            std::vector<std::string>{"default|Корневая компания|Корневая компания|" + kRootKey});
  EXPECT_EQ(Rows("SELECT userId, email, emailConfirm, phoneConfirm, companyId FROM users ORDER BY userId"),
            (std::vector<std::string>{"guest|guest|1|1|default", "slaveAdmin|chief@example.ru|1|1|default",
                                      "superAdmin|superAdmin|1|1|default"}));
  // sha256("BS-0042" + the shipped pepper) starts with 62247152.
  const std::map<std::string, std::string> passwords = {
      {"guest", "gstpw"}, {"slaveAdmin", "Adm1nPass"}, {"superAdmin", "62247152"}};
  // Each stored hash must be bcrypt with cost 10, and CheckPass must report no error for the
  // expected password.
  for (const auto& [userId, password] : passwords) {
    const auto hash = Rows("SELECT password FROM users WHERE userId = '" + userId + "'").at(0);
    EXPECT_EQ(hash.substr(0, 7), "$2a$10$") << userId;
    EXPECT_FALSE(dbIface::CheckPass(hash, password, "")) << userId;
  }
  EXPECT_EQ(Rows("SELECT userId, companyId, role FROM claims ORDER BY userId"),
            (std::vector<std::string>{"guest|default|user", "slaveAdmin|default|admin",
                                      "superAdmin|default|superAdmin"}));
  EXPECT_EQ(Rows("SELECT userId, companyId FROM usercompany ORDER BY userId"),
            (std::vector<std::string>{"guest|default", "slaveAdmin|default", "superAdmin|default"}));
  EXPECT_EQ(
      Rows("SELECT contractId, companyId, creatorUserId, partnerUserId, comment, number FROM contracts"),
      std::vector<std::string>{
          "default|default|superAdmin|slaveAdmin|Контракт по умолчанию|Контракт по умолчанию"});
  EXPECT_EQ(Rows("SELECT batchId, contractId, comment, description FROM batches ORDER BY batchId"),
            (std::vector<std::string>{"delete|default|Устройства без батча|Устройства без батча",
                                      "unknown|default|Батч по умолчанию|Батч по умолчанию"}));
  // The built-in contract and both batches are stamped during construction, so each time falls
  // inside the bracket.
  for (const auto& ts : Rows("SELECT createTS FROM contracts UNION ALL SELECT createTS FROM batches")) {
    EXPECT_GE(std::stoll(ts), before);
    EXPECT_LE(std::stoll(ts), after);
  }
  // Tables with no built-in records must be created empty.
  for (const auto& table :
       {"sessions", "logs", "modems", "stations", "modemcompany", "stationcompany", "importlog"})
    EXPECT_EQ(Count(table), 0) << table;
  db.Close();
}

// Seeding happens only in a database without users: after the built-ins are removed but for the
// guest and the company, a second construction must change nothing.
TEST_P(Helper, DatabaseThatHasAUserGetsNothing) {
  NewDbHelper(*Env()).Close();
  // Keep one user and remove every other built-in record but the company.
  for (const char* sql : {"DELETE FROM batches", "DELETE FROM contracts", "DELETE FROM claims",
                          "DELETE FROM usercompany", "DELETE FROM users WHERE userId <> 'guest'"})
    Exec(sql);
  const auto before = Snapshot();

  NewDbHelper(*Env()).Close();
  ExpectUnchanged(before, Snapshot());
  // Still one info row, so no version was recorded again.
  EXPECT_EQ(Count("users"), 1);
  EXPECT_EQ(Count("info"), 1);
}

// The tables of a version-2 database that matter here: users without companyId, a company the
// users fall back to, a claim, and the versions it went through.
void CreateVersionTwo(const std::function<void(const std::string&)>& exec) {
  // Builds a column list from a record type's definitions, dropping the one that starts with
  // `without` and a blank; with "" only a definition starting with a blank would be dropped.
  auto columns = [](auto record, const char* without) {
    std::vector<std::string> defs;
    for (const auto& def : dbIface::StructToCreate(record))
      if (def.rfind(std::string(without) + " ", 0) != 0) defs.push_back(def);
    std::string text;
    for (const auto& d : defs) text += (text.empty() ? "" : ", ") + d;
    return text;
  };
  // companies and claims keep every column; users lacks companyId, which is what marks the schema
  // as older than version 3.
  exec("CREATE TABLE companies(" + columns(dbIface::DbCompanyInfo{}, "") + ")");
  exec("CREATE TABLE users(" + columns(dbIface::DbUserInfo{}, "companyId") + ")");
  exec("CREATE TABLE claims(" + columns(dbIface::DbClaimInfo{}, "") + ")");
  exec("CREATE TABLE info(version INT NOT NULL DEFAULT 0 PRIMARY KEY, updateTS INT NOT NULL DEFAULT 0)");
  exec(
      "INSERT INTO companies(companyId, shortName, fullName, apiKey) VALUES "
      "('default', 'Root', 'Root Co', 'rootkey'), ('c1', 'Acme', 'Acme Ltd', 'acmekey')");
  exec(
      "INSERT INTO users(userId, email, phone, password, firstName, createTS, emailConfirm) VALUES "
      "('alice', 'alice@example.ru', '+70000000001', 'hash-a', 'Алиса', 1600000000, TRUE), "
      "('bob', 'bob@example.ru', '+70000000002', '', 'Bob', 1600000001, FALSE)");
  exec(
      "INSERT INTO claims(roleId, userId, companyId, role, createTS) VALUES ('r1', 'alice', 'c1', 'admin', "
      "1600000002)");
  // Two versions recorded, the newest being 2, so the helper sees a version-2 database.
  exec("INSERT INTO info(version, updateTS) VALUES (1, 900), (2, 1000)");
}

TEST_P(Helper, VersionTwoDatabaseIsRebuiltOnceKeepingEveryRow) {
  CreateVersionTwo([this](const std::string& sql) { Exec(sql); });
  // Exec asserts inside a helper, which only returns from Exec, so a failed setup is caught here.
  if (HasFatalFailure()) return;
  const auto users = Rows("SELECT * FROM users ORDER BY userId");
  const auto companies = Rows("SELECT * FROM companies ORDER BY companyId");
  const auto claims = Rows("SELECT * FROM claims");
  ASSERT_EQ(users.size(), 2u);

  NewDbHelper(*Env()).Close();
  std::vector<std::string> upgraded;
  // The rebuild appends companyId as the last column and fills it with "default" for every old
  // user.
  for (const auto& row : users) upgraded.push_back(row + "|default");
  EXPECT_EQ(Rows("SELECT * FROM users ORDER BY userId"), upgraded);
  EXPECT_EQ(Rows("SELECT * FROM companies ORDER BY companyId"), companies);
  EXPECT_EQ(Rows("SELECT * FROM claims"), claims);
  // Version 3 is added next to the old rows and must be the newest by updateTS.
  EXPECT_EQ(Rows("SELECT version FROM info ORDER BY version"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Rows("SELECT version FROM info ORDER BY updateTS DESC").at(0), "3");
  EXPECT_EQ(TableNames(), kTables);
  EXPECT_EQ(Count("contracts"), 0) << "a database with users is not seeded";

  // Version 3 is now the newest: nothing is rebuilt, recorded or seeded again.
  const auto before = Snapshot();
  NewDbHelper(*Env()).Close();
  ExpectUnchanged(before, Snapshot());
}

using HelperDeathTest = Helper;

TEST_P(HelperDeathTest, FailedRebuildPanicsWithTheStoredVersion) {
  // A users table the rebuild cannot copy: one column where the new definition expects 21.
  Exec("CREATE TABLE users(userId VARCHAR(100) NOT NULL PRIMARY KEY)");
  Exec("INSERT INTO users(userId) VALUES ('alice')");
  Exec("CREATE TABLE info(version INT NOT NULL DEFAULT 0 PRIMARY KEY, updateTS INT NOT NULL DEFAULT 0)");
  Exec("INSERT INTO info(version, updateTS) VALUES (2, 1000)");
  if (HasFatalFailure()) return;
  auto env = Env();
  // The child must exit with 2 and print the panic text; the final "." is a regex needing at least
  // one character of the reason after the colon.
  EXPECT_EXIT(NewDbHelper(*env), ::testing::ExitedWithCode(2),
              "panic: Update database to version 2 failed: .");
  EXPECT_NE(testsupport::ReadFile(dir + "/helper.log").find("Update database to version 2 failed: "),
            std::string::npos);
  // The failed rebuild runs in the child, and the database it leaves must still record version 2
  // only.
  EXPECT_EQ(Rows("SELECT version FROM info"), std::vector<std::string>{"2"});
}

// Each instantiation names its tests with the parameter, so results read ".../sqlite" and
// ".../mariadb".
INSTANTIATE_TEST_SUITE_P(Engines, Helper, ::testing::Values("sqlite", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Engines, HelperDeathTest, ::testing::Values("sqlite", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

TEST(HelperStartDeathTest, MalformedMysqlPathEndsWithStatusOne) {
  // GetDB appends "?multiStatements=true", so the name piece is never empty on its own.
  for (const std::string path : {"root:pa/ss@tcp(127.0.0.1:1)/auth", "auth", "/auth"}) {
    SCOPED_TRACE(path);
    const std::string dir = testsupport::TempDir();
    auto env = NewEnv(dir, "mysql", path);
    // Exit status 1 is required; the empty pattern accepts any stderr, and the log is checked
    // instead.
    EXPECT_EXIT(NewDbHelper(*env), ::testing::ExitedWithCode(1), "");
    const std::string log = testsupport::ReadFile(dir + "/helper.log");
    EXPECT_NE(log.find("FATAL"), std::string::npos);
    EXPECT_NE(log.find("bad mysql database path"), std::string::npos);
  }
}

TEST(HelperStartDeathTest, UnknownDriverPanics) {
  const std::string dir = testsupport::TempDir();
  auto env = NewEnv(dir, "postgres", dir + "/auth.db");
  // An unknown driver is a panic, so it exits with 2 rather than 1, and the log records it at
  // PANIC level.
  EXPECT_EXIT(NewDbHelper(*env), ::testing::ExitedWithCode(2), "panic: Unknown database type: postgres");
  const std::string log = testsupport::ReadFile(dir + "/helper.log");
  EXPECT_NE(log.find("PANIC"), std::string::npos);
  EXPECT_NE(log.find("Unknown database type: postgres"), std::string::npos);
}

TEST(MysqlInit, CreatesTheNamedDatabaseAsOneQuotedIdentifier) {
  std::string prefix;
  // Without a MariaDB server this test passes without checking anything.
  if (!testsupport::RequireMysql(prefix)) return;
  // A backquote and a blank in the name must not end the identifier.
  const std::string name = "helper`init " + std::to_string(::getpid());
  // Each backquote is doubled inside backquotes, e.g. a`b becomes `a``b`, so DROP DATABASE below
  // names the same database.
  std::string quoted = "`";
  for (char c : name) quoted += c == '`' ? std::string("``") : std::string(1, c);
  quoted += "`";
  const std::string dir = testsupport::TempDir();
  auto env = NewEnv(dir, "mysql", prefix + name);
  dbMysql::Init(*env);
  // A second Init must succeed when the database already exists.
  dbMysql::Init(*env);  // a second time finds it there
  auto [db, err] = sqldb::Open("mysql", prefix);
  ASSERT_FALSE(err) << *err;
  auto [rows, qerr] =
      db->Query("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?", {name});
  ASSERT_FALSE(qerr) << *qerr;
  int64_t count = 0;
  ASSERT_TRUE(rows.Next());
  EXPECT_FALSE(rows.ScanAll(&count));
  rows.Close();
  EXPECT_EQ(count, 1);
  // The second member of Exec's result is the error, which must be empty.
  EXPECT_FALSE(db->Exec("DROP DATABASE IF EXISTS " + quoted).second);
  db->Close();
}

}  // namespace
}  // namespace dbHelper
