// The companies repository on both dialects: generated ids and keys, updates, reads and deletes
// by id with the delete rules, API-key scoping, the access check and the type-ahead search.
#include <regex>

#include "repoTest.h"

namespace repotest {
namespace {

class CompaniesTest : public RepoTest {};
// Each test of this fixture runs once per database dialect.
REPO_TEST_ON_BOTH_DIALECTS(CompaniesTest);

// Create returns an empty optional on success and an error otherwise. When the id or the key is
// empty, Create fills it in the caller's struct: the id is a time-based UUID (the "1" that opens
// the third group) and the key is 64 lowercase letters and digits.
TEST_P(CompaniesTest, CreateFillsIdAndKeyAndRefusesARepeatedKey) {
  auto companies = Companies();
  auto c = NewCompany("Acme");
  ASSERT_FALSE(companies->Create(c));
  EXPECT_TRUE(std::regex_match(c.CompanyId,
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << c.CompanyId;
  EXPECT_TRUE(std::regex_match(c.ApiKey, std::regex("[a-z0-9]{64}"))) << c.ApiKey;
  // GetById returns the rows and an error as a pair. Its rows show the generated key was written,
  // not only set on the struct.
  auto [stored, err] = companies->GetById(c.CompanyId);
  ASSERT_FALSE(err);
  EXPECT_EQ(stored[0].ApiKey, c.ApiKey);

  // When values are given, Create keeps them unchanged.
  DbCompanyInfo given{.CompanyId = "mine", .ApiKey = "key-given"};
  ASSERT_FALSE(companies->Create(given));
  EXPECT_EQ(given.CompanyId, "mine");
  EXPECT_EQ(given.ApiKey, "key-given");

  DbCompanyInfo sameKey{.ShortName = "copycat", .ApiKey = c.ApiKey};
  EXPECT_TRUE(companies->Create(sameKey));
  DbCompanyInfo sameId{.CompanyId = "mine"};
  EXPECT_TRUE(companies->Create(sameId));
  // The count is 2 (Acme and "mine"), so the two refused creates, one with a repeated key and one
  // with a repeated id, left no rows behind.
  EXPECT_EQ(companies->CountLike(Unset<DbCompanyInfo>(), std::nullopt, false).first, 2);
}

// Every value is bound, so any text, quotes and all, is stored and found as it is.
TEST_P(CompaniesTest, AllFieldsRoundTripWhateverTheyHold) {
  BaseSchema();
  auto companies = Companies();
  // Quotes, backslashes, semicolons, comment markers and Cyrillic text would break or change a
  // query built by string pasting. The test passes only if every value is bound.
  DbCompanyInfo c{.CompanyId = "x'); DROP TABLE companies; --",
                  .ShortName = "ООО «Ромашка»",
                  .FullName = "O'Brien \\ Sons; --",
                  .DocAddress = "a",
                  .FactAddress = "b",
                  .DocPhone = "c",
                  .FactPhone = "d",
                  .INN = "e",
                  .KPP = "f",
                  .OperAcc = "g",
                  .BIK = "h",
                  .CorrAcc = "i",
                  .BankName = "j",
                  .OGRN = "k",
                  .CEOName = "l",
                  .TimeZone = "Europe/Moscow",
                  .ApiKey = "'\"?$1",
                  .IsFactory = 1};
  ASSERT_FALSE(companies->Create(c));
  auto [rows, err] = companies->GetById(c.CompanyId);
  ASSERT_FALSE(err) << *err;
  ASSERT_EQ(rows.size(), 1u);
  // Comparing ordered_json of both records checks every field, including IsFactory and the fields
  // that were created empty.
  EXPECT_EQ(nlohmann::ordered_json(rows[0]), nlohmann::ordered_json(c));
  EXPECT_FALSE(companies->DeleteById(c.CompanyId));
  // After a delete, GetById reports the not-found text instead of returning an empty result.
  EXPECT_EQ(companies->GetById(c.CompanyId).second, "id not exist");
}

TEST_P(CompaniesTest, UpdateWritesSetFieldsOnly) {
  auto companies = Companies();
  DbCompanyInfo c{.CompanyId = "acme", .ShortName = "Acme", .FullName = "Acme Ltd", .IsFactory = 1};
  ASSERT_FALSE(companies->Create(c));
  auto read = [&] { return companies->GetById("acme").first[0]; };

  // Unset gives a record whose fields carry the unset marker. An update with only the id set
  // therefore writes nothing, and the stored record stays exactly as created.
  auto onlyId = Unset<DbCompanyInfo>();
  onlyId.CompanyId = "acme";
  EXPECT_FALSE(companies->Update(onlyId));
  EXPECT_EQ(nlohmann::ordered_json(read()), nlohmann::ordered_json(c));

  auto rename = Unset<DbCompanyInfo>();
  rename.CompanyId = "acme";
  rename.ShortName = "Acme 2";
  EXPECT_FALSE(companies->Update(rename));
  EXPECT_EQ(read().ShortName, "Acme 2");
  EXPECT_EQ(read().FullName, "Acme Ltd");
  EXPECT_EQ(read().IsFactory, 1);

  // A plainly initialised record has IsFactory 0, and Update writes that 0 instead of treating it
  // as unset.
  DbCompanyInfo zero{.CompanyId = "acme"};  // IsFactory 0 is a value
  EXPECT_FALSE(companies->Update(zero));
  EXPECT_EQ(read().IsFactory, 0);

  // A missing id is the one Update failure shown here. Updating an unknown id returns no error.
  EXPECT_EQ(companies->Update(Unset<DbCompanyInfo>()), "id is empty");
  rename.CompanyId = "nobody";
  EXPECT_FALSE(companies->Update(rename));
}

TEST_P(CompaniesTest, GetAndDeleteById) {
  auto companies = Companies();
  // A miss returns the "id not exist" error together with one default record. Callers must test
  // the error, not the number of rows.
  auto [rows, err] = companies->GetById("nobody");
  EXPECT_EQ(err, "id not exist");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json(rows[0]), nlohmann::ordered_json(DbCompanyInfo{}));
  EXPECT_FALSE(companies->DeleteById("nobody"));

  // A row whose key is empty counts as not found.
  Db().Exec("INSERT INTO companies(companyId, apiKey) VALUES('', 'k0')");
  auto [blank, blankErr] = companies->GetById("");
  EXPECT_EQ(blankErr, "id not exist");
  EXPECT_EQ(blank[0].ApiKey, "k0");
}

// Without the root company the delete rules cannot hand rows over, so the deletes fail; the
// repositories then report their not-found texts instead of the driver's error.
TEST_P(CompaniesTest, FailedDeletesReportTheNotFoundText) {
  // This test skips BaseSchema, unlike the one that follows, and so it has no root company.
  auto companies = Companies();
  auto users = Users();
  auto contracts = Contracts();
  DbCompanyInfo acme{.CompanyId = "acme"};
  ASSERT_FALSE(companies->Create(acme));
  DbUserInfo worker{.UserId = "worker", .CompanyId = "acme"};
  ASSERT_FALSE(users->Copy(worker));
  ASSERT_FALSE(contracts->Insert(
      {.ContractId = "k1", .CompanyId = "acme", .CreatorUserId = "worker", .PartnerUserId = "worker"}));

  // Both deletes fail, yet they report the not-found texts. The two reads after them show the rows
  // still exist.
  EXPECT_EQ(companies->DeleteById("acme"), "id not exist");
  EXPECT_EQ(users->DeleteById("worker"), "userId not exist");
  EXPECT_FALSE(companies->GetById("acme").second);
  EXPECT_FALSE(users->GetById("worker").second);
}

// Deleting a company hands its contracts and its users to the root company in both dialects:
// MySQL through the delete triggers, SQLite through the foreign keys.
TEST_P(CompaniesTest, DeletingACompanyMovesItsContractsAndUsersToTheRoot) {
  // The root "default" company that receives the rows comes from BaseSchema.
  BaseSchema();
  auto companies = Companies();
  auto users = Users();
  auto contracts = Contracts();
  DbCompanyInfo acme{.CompanyId = "acme"};
  ASSERT_FALSE(companies->Create(acme));
  DbUserInfo worker{.UserId = "worker", .CompanyId = "acme"};
  ASSERT_FALSE(users->Copy(worker));
  ASSERT_FALSE(contracts->Insert(
      {.ContractId = "k1", .CompanyId = "acme", .CreatorUserId = "worker", .PartnerUserId = "worker"}));

  ASSERT_FALSE(companies->DeleteById("acme"));
  EXPECT_EQ(companies->GetById("acme").second, "id not exist");
  EXPECT_EQ(users->GetById("worker").first[0].CompanyId, "default");
  // Contracts are read with raw SQL because this file has no repository read for them.
  EXPECT_EQ(Db().Scalar("SELECT companyId FROM contracts WHERE contractId = 'k1'"), "default");
}

// Three companies with distinct keys. "Alpha" and "Alpha Two" share a prefix, so a ShortName
// filter of "Alpha" matches two of them.
class ScopeTest : public RepoTest {
 protected:
  void SetUp() override {
    RepoTest::SetUp();
    if (IsSkipped()) return;
    companies_ = Companies();
    // A failed ASSERT here only leaves SetUp, which stops the remaining creates.
    for (auto* c : {&a_, &b_, &c_}) ASSERT_FALSE(companies_->Create(*c));
  }
  // Lists the ids GetLike returns for a filter, key scope, offset, limit and order, in the order
  // returned. A leading '-' on the order sorts descending. An error is reported with EXPECT so
  // that the remaining cases still run.
  std::vector<std::string> Ids(const Keys& keys, const DbCompanyInfo& filter, int64_t offset = 0,
                               int64_t limit = 10, const std::string& order = "companyId") {
    auto [rows, err] = companies_->GetLike(filter, keys, order, offset, limit, false);
    EXPECT_FALSE(err) << err.value_or("");
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.CompanyId);
    return ids;
  }
  std::shared_ptr<IDbCompanies> companies_;
  DbCompanyInfo a_{.CompanyId = "a", .ShortName = "Alpha", .ApiKey = "key-a"};
  DbCompanyInfo b_{.CompanyId = "b", .ShortName = "Beta", .ApiKey = "key-b"};
  DbCompanyInfo c_{.CompanyId = "c", .ShortName = "Alpha Two", .ApiKey = "key-c"};
};
REPO_TEST_ON_BOTH_DIALECTS(ScopeTest);

TEST_P(ScopeTest, ApiKeysLimitListingsAndCounts) {
  auto all = Unset<DbCompanyInfo>();
  auto alpha = Unset<DbCompanyInfo>();
  alpha.ShortName = "Alpha";
  struct Case {
    Keys keys;
    DbCompanyInfo filter;
    std::vector<std::string> ids;
  };
  // A nullopt key list and an empty key list both mean no scope. Unknown keys, and keys shaped
  // like SQL injection, match nothing instead of matching everything.
  std::vector<Case> cases = {
      {std::nullopt, all, {"a", "b", "c"}},
      {std::vector<std::string>{}, all, {"a", "b", "c"}},
      {std::vector<std::string>{"key-a"}, all, {"a"}},
      {std::vector<std::string>{"key-a", "key-b"}, all, {"a", "b"}},
      {std::vector<std::string>{"key-a", "key-b"}, alpha, {"a"}},
      {std::vector<std::string>{"key-c", "key-a", "key-b"}, alpha, {"a", "c"}},
      {std::vector<std::string>{"nobody"}, all, {}},
      {std::vector<std::string>{"' OR '1'='1", "key-b') OR ('1'='1"}, all, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ids(c.keys, c.filter), c.ids) << testing::PrintToString(c.keys);
    // CountLike must agree with the listing's size for each case.
    EXPECT_EQ(companies_->CountLike(c.filter, c.keys, false),
              (std::pair<int64_t, Error>{static_cast<int64_t>(c.ids.size()), std::nullopt}))
        << testing::PrintToString(c.keys);
  }
  // Paging and ordering apply within the scope.
  Keys keys = std::vector<std::string>{"key-a", "key-b", "key-c"};
  // Within the scope, "-companyId" orders c, b, a. Offset 1 with limit 1 gives b, and offset 2
  // with limit 5 gives only a.
  EXPECT_EQ(Ids(keys, all, 1, 1, "-companyId"), std::vector<std::string>{"b"});
  EXPECT_EQ(Ids(keys, all, 2, 5, "-companyId"), std::vector<std::string>{"a"});
}

// AccessApiKeyCheck returns the ids that the given keys do not reach. A repeated id is reported
// once, and an unknown id is denied whenever keys are given. An empty or absent key list denies
// nothing, and so does an empty or absent id list.
TEST_P(ScopeTest, AccessCheckListsTheIdsTheKeysDoNotReach) {
  using List = std::vector<std::string>;
  struct Case {
    Keys ids, keys;
    List denied;
  };
  std::vector<Case> cases = {
      {List{"a", "b"}, List{"key-a"}, {"b"}},
      {List{"a", "b", "c"}, List{"key-a", "key-c"}, {"b"}},
      {List{"a", "b", "b", "zzz"}, List{"key-c"}, {"a", "b", "zzz"}},
      {List{"a"}, List{"key-a"}, {}},
      {List{"'", "a') OR ('1'='1"}, List{"key-a"}, {"'", "a') OR ('1'='1"}},
      {List{"a", "zzz"}, List{}, {}},
      {List{"a", "zzz"}, std::nullopt, {}},
      {List{}, List{"key-a"}, {}},
      {std::nullopt, List{"key-a"}, {}},
  };
  for (const auto& c : cases) {
    auto [denied, err] = companies_->AccessApiKeyCheck(c.ids, c.keys);
    ASSERT_FALSE(err) << *err;
    // The result is sorted because the check does not fix its order.
    std::sort(denied.begin(), denied.end());
    EXPECT_EQ(denied, c.denied) << testing::PrintToString(c.ids) << " " << testing::PrintToString(c.keys);
  }
}

// Thirteen companies are created: one named with "Север", one with only a full name, and eleven
// numbered ones.
TEST_P(CompaniesTest, TypeAheadIgnoresShortTextsAndFillsEachEntryAfresh) {
  auto companies = Companies();
  DbCompanyInfo first{.CompanyId = "0-first", .ShortName = "Ромашка Север"};
  ASSERT_FALSE(companies->Create(first));
  DbCompanyInfo nameless{.CompanyId = "1-nameless", .FullName = "Без краткого имени"};
  ASSERT_FALSE(companies->Create(nameless));
  for (int i = 0; i < 11; ++i) {
    DbCompanyInfo c{.CompanyId = "2-" + std::to_string(i), .ShortName = "Ромашка " + std::to_string(i)};
    ASSERT_FALSE(companies->Create(c));
  }
  struct Case {
    std::string shortName;
    size_t size;
  };
  // Each Cyrillic letter takes two bytes, so "Ро" is 4 bytes, "Ром" is 6 and "Рома" is 8. The two
  // shortest texts are ignored and return an unfiltered list. "Рома" matches 12 companies. All
  // three return 10, so the type-ahead returns at most ten entries. "Север" matches only the first
  // company.
  for (const auto& c : std::vector<Case>{{"Ро", 10}, {"Ром", 10}, {"Рома", 10}, {"Север", 1}, {"Юг юг", 0}}) {
    auto [rows, err] = companies->GetLikeSimple({.ShortName = c.shortName}, false);
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(rows.size(), c.size) << c.shortName;
    if (c.shortName.size() > 6)  // more than three letters: it filters
      for (const auto& r : rows) EXPECT_NE(r.ShortName.find(c.shortName), std::string::npos);
  }
  // Unfiltered, the nameless company comes back with an empty short name of its own.
  auto [rows, err] = companies->GetLikeSimple({.ShortName = "Ро"}, false);
  ASSERT_FALSE(err);
  bool sawNameless = false;
  for (const auto& r : rows) {
    if (r.CompanyId != "1-nameless") continue;
    sawNameless = true;
    EXPECT_EQ(r.ShortName, "");
    EXPECT_EQ(r.FullName, "Без краткого имени");
  }
  EXPECT_TRUE(sawNameless);
}

}  // namespace
}  // namespace repotest
