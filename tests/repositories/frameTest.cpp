// What all repositories share, and where the dialects differ: creation (indexes, triggers, probe
// or always), rebuilds, the fatal end of a failing constructor, paging and ordering, failing
// counts, and filter values that try to break out of their statement.
#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>

#include "repoTest.h"

namespace repotest {
namespace {

class FrameTest : public RepoTest {};
REPO_TEST_ON_BOTH_DIALECTS(FrameTest);

template <class R>
std::set<std::string> IndexNames(const std::string& table, const std::set<std::string>& skip = {}) {
  std::set<std::string> names;
  for (const auto& f : Fields<R>())
    if (f.stored() && !skip.count(f.sqlName)) names.insert(table + "_" + f.sqlName);
  return names;
}

TEST_P(FrameTest, CreationMakesOneIndexPerColumnAndTheMysqlDeleteTriggers) {
  Companies();
  Users();
  ImportLog();
  Contracts();
  EXPECT_EQ(Indexes("companies"), IndexNames<DbCompanyInfo>("companies"));
  EXPECT_EQ(Indexes("users"), IndexNames<DbUserInfo>("users"));
  EXPECT_EQ(Indexes("importlog"), IndexNames<DbImportLogInfo>("importlog"));
  EXPECT_EQ(Indexes("contracts"), IndexNames<DbContractInfo>("contracts", {"comment"}));

  // Trigger names: the table, "_" and a version-1 UUID with "_" for "-".
  const std::regex uuidName(
      "^(companies|users)_[0-9a-f]{8}_[0-9a-f]{4}_1[0-9a-f]{3}_[0-9a-f]{4}_[0-9a-f]{12}$");
  for (const std::string table : {"companies", "users"}) {
    auto triggers = Triggers(table);
    EXPECT_EQ(triggers.size(), Mysql() ? 2u : 0u) << table;
    for (const auto& name : triggers) EXPECT_TRUE(std::regex_match(name, uuidName)) << name;
  }
  EXPECT_TRUE(Triggers("importlog").empty());
}

// A second constructor on an existing database keeps the rows; whether it runs the creation
// text again depends on the dialect and the table, which a dropped index shows.
TEST_P(FrameTest, SecondConstructorProbesOrCreatesAsTheDialectSays) {
  struct Case {
    std::string table, index;
    std::function<void()> construct;
    bool sqliteRecreates;
  };
  std::vector<Case> cases = {
      {"companies", "companies_shortName", [&] { Companies(); }, true},
      {"users", "users_email", [&] { Users(); }, false},
      {"importlog", "importlog_old", [&] { ImportLog(); }, true},
  };
  BaseSchema();
  auto companies = Companies();
  auto company = NewCompany("kept");
  ASSERT_FALSE(companies->Create(company));
  DbUserInfo user{.UserId = "kept"};
  ASSERT_FALSE(Users()->Copy(user));
  ASSERT_FALSE(ImportLog()->Create({.New = "n", .Old = "1", .Type = "companyId"}));

  for (const auto& c : cases) {
    Db().Exec(Mysql() ? "DROP INDEX " + c.index + " ON " + c.table : "DROP INDEX " + c.index);
    c.construct();
    bool recreated = Indexes(c.table).count(c.index) == 1;
    EXPECT_EQ(recreated, !Mysql() && c.sqliteRecreates) << c.table;
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM " + c.table), c.table == "companies" ? "2" : "1") << c.table;
  }
}

TEST_P(FrameTest, ConstructorThatCannotReachItsDatabaseEndsTheProcessWithStatus1) {
  std::string dir = testsupport::TempDir();
  auto env = Mysql() ? testsupport::WriteEnvironment(dir, "mysql", "root:@tcp(127.0.0.1:1)/nowhere")
                     : testsupport::WriteEnvironment(dir, "sqlite3", dir + "/missing/dir/dest.db");
  auto& e = *env;
  if (Mysql()) {
    EXPECT_EXIT(dbMysql::NewDbMysqlCompany(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbMysql::NewDbMysqlUser(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbMysql::NewDbMysqlInfo(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbMysql::NewDbMysqlImportLog(e), testing::ExitedWithCode(1), "");
  } else {
    EXPECT_EXIT(dbSqlite::NewDbSqliteCompany(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbSqlite::NewDbSqliteUser(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbSqlite::NewDbSqliteInfo(e), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(dbSqlite::NewDbSqliteImportLog(e), testing::ExitedWithCode(1), "");
  }
  // The reason is in the log, at the fatal level.
  std::ifstream log(dir + "/test.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("FATAL"), std::string::npos) << text;
}

TEST_P(FrameTest, UpdateSchemeRebuildsOnlyForVersions2And3AndKeepsEveryRow) {
  auto companies = Companies();
  auto users = Users();
  auto contracts = Contracts();
  auto importLog = ImportLog();
  DbCompanyInfo root{.CompanyId = "default", .ShortName = "root"};
  ASSERT_FALSE(companies->Create(root));
  DbCompanyInfo acme{.CompanyId = "acme", .ShortName = "Acme", .FullName = "ООО Акме", .IsFactory = 1};
  ASSERT_FALSE(companies->Create(acme));
  DbUserInfo owner{.UserId = "owner"};
  ASSERT_FALSE(users->Copy(owner));
  ASSERT_FALSE(contracts->Insert(
      {.ContractId = "k1", .CompanyId = "acme", .CreatorUserId = "owner", .PartnerUserId = "owner"}));
  ASSERT_FALSE(importLog->Create({.New = "acme", .Old = "7", .Type = "companyId"}));

  auto all = [&] {
    return companies->GetLike(Unset<DbCompanyInfo>(), std::nullopt, "companyId", 0, 100, false).first;
  };
  auto rowsBefore = all();
  auto indexesBefore = Indexes("companies");
  auto triggersBefore = Triggers("companies");

  for (int64_t version : {1, 4}) {
    EXPECT_FALSE(companies->UpdateScheme(version));
    EXPECT_EQ(Indexes("companies"), indexesBefore);
    EXPECT_EQ(Triggers("companies"), triggersBefore);
  }
  EXPECT_FALSE(importLog->UpdateScheme(3));
  EXPECT_EQ(Indexes("importlog"), IndexNames<DbImportLogInfo>("importlog"));

  ASSERT_FALSE(companies->UpdateScheme(3));
  auto rowsAfter = all();
  ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
  for (size_t i = 0; i < rowsBefore.size(); ++i)
    EXPECT_EQ(nlohmann::ordered_json(rowsAfter[i]), nlohmann::ordered_json(rowsBefore[i]));
  if (Mysql()) {
    // Rebuilt through companies0: its indexes and freshly named triggers came along.
    EXPECT_EQ(Indexes("companies"), IndexNames<DbCompanyInfo>("companies0"));
    auto triggers = Triggers("companies");
    EXPECT_EQ(triggers.size(), triggersBefore.size());
    for (const auto& t : triggers) {
      EXPECT_EQ(t.rfind("companies0_", 0), 0u) << t;
      EXPECT_EQ(triggersBefore.count(t), 0u) << t;
    }
  } else {
    EXPECT_EQ(Indexes("companies"), indexesBefore);  // SQLite never rebuilds companies
  }
  // The delete rules still hold on the rebuilt table: the contract falls back to the root company.
  ASSERT_FALSE(companies->DeleteById("acme"));
  EXPECT_EQ(Db().Scalar("SELECT companyId FROM contracts WHERE contractId = 'k1'"), "default");

  // A second rebuild works on the result of the first.
  ASSERT_FALSE(companies->UpdateScheme(2));
  EXPECT_EQ(all().size(), rowsBefore.size() - 1);
}

// A users table from before version 2 has no companyId: the rebuild gives its rows 'default'.
// (It also has no delete triggers: those come with the rebuilt table.)
TEST_P(FrameTest, UsersRebuildAddsTheCompanyOfOlderTables) {
  auto companies = Companies();
  DbCompanyInfo root{.CompanyId = "default"};
  ASSERT_FALSE(companies->Create(root));
  auto defs = StructToCreate(DbUserInfo{});
  ASSERT_EQ(defs.back().rfind("companyId ", 0), 0u);
  defs.pop_back();
  Db().Exec("CREATE TABLE users(" + dbHelper::Join(defs, ", ") + ")");
  Db().Exec(
      "INSERT INTO users(userId, email, phone, firstName, sessionLimit) VALUES('old', 'old@x', 'old', 'Ann', "
      "3)");

  auto users = Users();
  ASSERT_FALSE(users->UpdateScheme(3));
  auto [found, err] = users->GetById("old");
  ASSERT_FALSE(err) << *err;
  EXPECT_EQ(found[0].CompanyId, "default");
  EXPECT_EQ(found[0].Email, "old@x");
  EXPECT_EQ(found[0].FirstName, "Ann");
  EXPECT_EQ(found[0].SessionLimit, 3);
  EXPECT_EQ(Indexes("users"), IndexNames<DbUserInfo>("users0"));
  EXPECT_EQ(Triggers("users").size(), Mysql() ? 2u : 0u);

  // A table that has the column already is rebuilt as it is.
  ASSERT_FALSE(Users()->UpdateScheme(2));
  EXPECT_EQ(users->GetById("old").first[0].FirstName, "Ann");
  EXPECT_EQ(Triggers("users").size(), Mysql() ? 2u : 0u);
}

TEST_P(FrameTest, PagingAndOrderKeys) {
  auto companies = Companies();
  for (int i = 0; i < 25; ++i) {
    auto c = NewCompany((i < 10 ? "c0" : "c") + std::to_string(i));
    ASSERT_FALSE(companies->Create(c));
  }
  auto names = [](const std::vector<DbCompanyInfo>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.ShortName);
    return out;
  };
  auto all = Unset<DbCompanyInfo>();

  struct Page {
    int64_t offset, limit;
    std::string first;
    size_t size;
  };
  for (const auto& p : std::vector<Page>{
           {0, 10, "c00", 10}, {10, 10, "c10", 10}, {20, 10, "c20", 5}, {30, 10, "", 0}, {0, 0, "", 0}}) {
    auto [rows, err] = companies->GetLike(all, std::nullopt, "shortName", p.offset, p.limit, false);
    ASSERT_FALSE(err) << *err;
    ASSERT_EQ(rows.size(), p.size) << p.offset;
    if (p.size) {
      EXPECT_EQ(rows[0].ShortName, p.first);
    }
  }

  // Only a column name, with at most one leading "-", orders; anything else is left out.
  struct Order {
    std::string key;
    int direction;  // 1 ascending, -1 descending, 0 none
  };
  for (const auto& o : std::vector<Order>{{"shortName", 1},
                                          {"-shortName", -1},
                                          {"", 0},
                                          {"nope", 0},
                                          {"--shortName", 0},
                                          {"shortName DESC", 0},
                                          {"shortName; DROP TABLE companies", 0},
                                          {"-", 0}}) {
    auto [rows, err] = companies->GetLike(all, std::nullopt, o.key, 0, 100, false);
    ASSERT_FALSE(err) << o.key << ": " << *err;
    auto got = names(rows);
    ASSERT_EQ(got.size(), 25u) << o.key;
    if (o.direction == 1) {
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << o.key;
    } else if (o.direction == -1) {
      EXPECT_TRUE(std::is_sorted(got.rbegin(), got.rend())) << o.key;
    }
  }
  EXPECT_EQ(companies->CountLike(all, std::nullopt, false).first, 25);
}

// A filter of blanks alone makes a fragment the database refuses: the search fails with the
// database's error, counts give 0, and only the SQLite import log reports the failure.
TEST_P(FrameTest, FailingCountsGiveZeroAndOnlySqliteImportLogReportsIt) {
  BaseSchema();
  auto companies = Companies();
  auto users = Users();
  auto importLog = ImportLog();
  auto c = NewCompany("x");
  ASSERT_FALSE(companies->Create(c));
  DbUserInfo u{.UserId = "x"};
  ASSERT_FALSE(users->Copy(u));
  ASSERT_FALSE(importLog->Create({.New = "n", .Old = "1", .Type = "t"}));

  auto badCompany = Unset<DbCompanyInfo>();
  badCompany.ShortName = "   ";
  auto badUser = Unset<DbUserInfo>();
  badUser.FirstName = "   ";
  DbImportLogInfo badLog{.Type = "   "};

  EXPECT_EQ(companies->CountLike(badCompany, std::nullopt, false),
            (std::pair<int64_t, Error>{0, std::nullopt}));
  EXPECT_EQ(users->CountLike(badUser, false), (std::pair<int64_t, Error>{0, std::nullopt}));
  auto [count, err] = importLog->CountLike(badLog, false);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(err.has_value(), !Mysql());

  auto [rows, listErr] = companies->GetLike(badCompany, std::nullopt, "", 0, 10, false);
  EXPECT_TRUE(listErr);
  EXPECT_TRUE(rows.empty());
}

// Filter values are spliced into LIKE patterns (quotes removed, the rest escaped): whatever
// they hold, they match the rows that contain them literally and nothing breaks out.
TEST_P(FrameTest, HostileFilterValuesNeitherBreakOutNorLoseRows) {
  auto companies = Companies();
  const std::vector<std::string> stored = {"plain",      "O'Brien",   "x'--",
                                           "k\\s",       "end\\",     "100%",
                                           "1000",       "a_b",       "axb",
                                           "semi;colon", "--comment", "$1 dollar",
                                           "what?",      "nul",       std::string("nu\0l", 4),
                                           "\"dq\"",     "ab",        "x') OR ('1'='1",
                                           "{paging}",   "{where}x"};
  for (const auto& name : stored) {
    auto c = NewCompany(name);
    ASSERT_FALSE(companies->Create(c)) << name;
  }
  const std::vector<std::string> searches = {"O'Brien",
                                             "x'--",
                                             "k\\s",
                                             "end\\",
                                             "\\",
                                             "100%",
                                             "%",
                                             "a_b",
                                             "_",
                                             ";",
                                             "semi;colon",
                                             "--",
                                             "$1",
                                             "?",
                                             "\"",
                                             "')",
                                             "');DROP",
                                             "x')OR('1'='1",
                                             "{paging}",
                                             "{where}",
                                             std::string("u\0l", 3),
                                             std::string("\0", 1)};
  for (const auto& search : searches) {
    // Quotes are dropped from the search; so is NUL in SQLite, which cannot hold one in a
    // statement, and whose LIKE reads a stored value only up to its first NUL.
    std::string literal;
    for (char ch : search)
      if (ch != '\'' && (Mysql() || ch != '\0')) literal += ch;
    std::multiset<std::string> expected;
    for (const auto& name : stored)
      if (name.find(literal) != std::string::npos) expected.insert(name);

    auto filter = Unset<DbCompanyInfo>();
    filter.ShortName = search;
    auto [rows, err] = companies->GetLike(filter, std::nullopt, "", 0, 100, false);
    if (literal.empty()) {  // nothing left to search for, as with a filter of blanks
      EXPECT_TRUE(err) << testing::PrintToString(search);
      continue;
    }
    ASSERT_FALSE(err) << testing::PrintToString(search) << ": " << *err;
    std::multiset<std::string> got;
    for (const auto& r : rows) got.insert(r.ShortName);
    EXPECT_EQ(got, expected) << testing::PrintToString(search);
    EXPECT_EQ(companies->CountLike(filter, std::nullopt, true).first, static_cast<int64_t>(expected.size()))
        << testing::PrintToString(search);
  }
  EXPECT_EQ(companies->CountLike(Unset<DbCompanyInfo>(), std::nullopt, false).first,
            static_cast<int64_t>(stored.size()));
}

}  // namespace
}  // namespace repotest
