// The user–company relation and the claims on both dialects: the uniqueness rule (MySQL refuses a
// repeat, SQLite replaces), deletion by exact filter with its per-dialect failure texts, the
// cascades from users, searches and the joined searches (page cut before the joins, placeholder
// rule, missing partners as empty values) and rebuilds that keep every row.
#include <algorithm>
#include <regex>

#include "ownersTest.h"

namespace repotest {
namespace {

// Adds three users to the owners' set-up: ann with every contact, bob with only a first name, and
// kNoMailUser without e-mail or phone.
class RelationsTest : public OwnersTest {
 protected:
  void SetUp() override {
    OwnersTest::SetUp();
    // Stops when the base set-up skipped the test or failed fatally, so no user is copied after a
    // broken start.
    if (IsSkipped() || HasFatalFailure()) return;
    for (auto u : {DbUserInfo{.UserId = "ann",
                  .Email = "ann@x",
                  .Phone = "+1",
                  .FirstName = "Ann",
                  .MiddleName = "M",
                  .LastName = "Lee"},
                   DbUserInfo{.UserId = "bob", .FirstName = "Bob"},  // short id: it stays as e-mail
                   DbUserInfo{.UserId = kNoMailUser, .FirstName = "Nomail"}})
      ASSERT_FALSE(users_->Copy(u));
  }

  // A fresh repository on each call; the tests build one and keep it for the test.
  std::shared_ptr<IDbUserCompany> UserCompany() {
    return Mysql() ? dbMysql::NewDbMysqlUserCompany(Env()) : dbSqlite::NewDbSqliteUserCompany(Env());
  }
  std::shared_ptr<IDbClaims> Claims() {
    return Mysql() ? dbMysql::NewDbMysqlClaims(Env()) : dbSqlite::NewDbSqliteClaims(Env());
  }
  // The two dialects name the relation table differently, and raw SQL below must use the right
  // name.
  std::string RelationTable() const { return Mysql() ? "usercompany" : "userCompany"; }
};
REPO_TEST_ON_BOTH_DIALECTS(RelationsTest);

// A claim's six identifying values; the company defaults to acme so most cases only vary user and
// role.
DbClaimInfo NewClaim(const std::string& userId, const std::string& role,
                     const std::string& companyId = "acme") {
  return {.UserId = userId,
          .CompanyId = companyId,
          .Role = role,
          .Service = "auth",
          .Claim = "c",
          .Options = "o"};
}

// ---- user–company ----

TEST_P(RelationsTest, PairIsStoredOnceAndNeedsBothExistingIds) {
  auto uc = UserCompany();
  ASSERT_FALSE(uc->Create({.UserId = "ann", .CompanyId = "acme"}));
  // The same pair a second time.
  auto again = uc->Create({.UserId = "ann", .CompanyId = "acme"});
  // MySQL refuses the repeat with the server's duplicate-key error; SQLite replaces the row.
  EXPECT_EQ(again.has_value(), Mysql()) << again.value_or("");
  if (again) {
    // The MySQL text comes from the server's duplicate-key error.
    EXPECT_NE(again->find("Duplicate"), std::string::npos) << *again;
  }
  // One row either way: refused on MySQL, replaced on SQLite.
  EXPECT_EQ(uc->CountLike(Unset<DbUserCompanyInfo>()).first, 1);

  struct Case {
    DbUserCompanyInfo pair;
    std::string error;  // "" any driver error
  };
  // A pair with an empty field is refused with a fixed text; an unknown user or company fails on
  // the foreign key with a driver text.
  for (const auto& c : std::vector<Case>{{{.UserId = "ann"}, "some field empty"},
                                         {{.CompanyId = "acme"}, "some field empty"},
                                         {{}, "some field empty"},
                                         {{.UserId = "nobody", .CompanyId = "acme"}, ""},
                                         {{.UserId = "ann", .CompanyId = "nowhere"}, ""}}) {
    auto err = uc->Create(c.pair);
    ASSERT_TRUE(err) << c.pair.UserId << "/" << c.pair.CompanyId;
    if (!c.error.empty()) {
      EXPECT_EQ(*err, c.error);
    }
  }
  // None of the failing inserts added a row.
  EXPECT_EQ(uc->CountLike(Unset<DbUserCompanyInfo>()).first, 1);
}

TEST_P(RelationsTest, PairsGoByExactFilterAndWithTheirUser) {
  auto uc = UserCompany();
  auto pairs = [&] {
    std::vector<std::string> out;
    for (const auto& p : uc->GetLike(Unset<DbUserCompanyInfo>(), 0, 100).first)
      out.push_back(p.UserId + "/" + p.CompanyId);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Four pairs across two companies and three users, for the deletions below.
  for (auto p : {DbUserCompanyInfo{"ann", "acme"}, DbUserCompanyInfo{"ann", "default"},
                 DbUserCompanyInfo{"bob", "acme"}, DbUserCompanyInfo{kNoMailUser, "default"}})
    ASSERT_FALSE(uc->Create(p));

  EXPECT_EQ(uc->Delete({}), "filter is empty");
  EXPECT_FALSE(uc->Delete({.UserId = "an"}));  // equality, not containment
  // A filter matching no pair deletes nothing and reports no error.
  EXPECT_FALSE(uc->Delete({.UserId = "nobody", .CompanyId = "acme"}));
  EXPECT_EQ(pairs().size(), 4u);
  EXPECT_FALSE(uc->Delete({.UserId = "ann", .CompanyId = "acme"}));
  // Only the exact pair went; ann keeps her pair with default.
  EXPECT_EQ(pairs(), (std::vector<std::string>{kNoMailUser + "/default", "ann/default", "bob/acme"}));
  // A company alone is enough as a filter and removes every pair of that company.
  EXPECT_FALSE(uc->Delete({.CompanyId = "default"}));
  EXPECT_EQ(pairs(), (std::vector<std::string>{"bob/acme"}));

  // The foreign keys cascade: a deleted user takes its pairs along.
  ASSERT_FALSE(users_->DeleteById("bob"));
  EXPECT_TRUE(pairs().empty());

  // A failing deletion reports the dialect's own text.
  Db().Exec("DROP TABLE " + RelationTable());
  EXPECT_EQ(uc->Delete({.UserId = "ann"}), Mysql() ? "id not exist" : "like not exist");
}

TEST_P(RelationsTest, SearchesPageTheirOwnWayAndJoinFillsNamesAndContacts) {
  auto uc = UserCompany();
  // Inserted out of user-id order.
  for (auto p : {DbUserCompanyInfo{kNoMailUser, "default"}, DbUserCompanyInfo{"bob", "acme"},
                 DbUserCompanyInfo{"ann", "acme"}, DbUserCompanyInfo{"ann", "default"}})
    ASSERT_FALSE(uc->Create(p));
  auto all = Unset<DbUserCompanyInfo>();

  auto [page, err] = uc->GetLike(all, 0, 2);
  ASSERT_FALSE(err) << *err;
  EXPECT_EQ(page.size(), 2u);
  EXPECT_EQ(uc->GetLike(all, 2, 10).first.size(), 2u);
  // A limit of 0 returns no rows.
  EXPECT_TRUE(uc->GetLike(all, 0, 0).first.empty());

  // The joined search cuts its page from the pairs in ascending user-id order.
  struct Page {
    int64_t offset, limit;
    std::vector<std::string> users;
  };
  // The pairs sorted by user id are kNoMailUser, ann, ann, bob: offset 2 limit 2 gives ann and
  // bob, offset 3 only bob, offset 4 nothing.
  for (const auto& p :
       std::vector<Page>{{0, 2, {kNoMailUser, "ann"}}, {2, 2, {"ann", "bob"}}, {3, 5, {"bob"}}, {4, 5, {}}}) {
    auto [rows, extErr] = uc->GetLikeExt(all, p.offset, p.limit);
    ASSERT_FALSE(extErr) << *extErr;
    std::vector<std::string> got;
    for (const auto& r : rows) got.push_back(r.UserId);
    EXPECT_EQ(got, p.users) << p.offset;
  }

  auto annFilter = Unset<DbUserCompanyInfo>();
  annFilter.UserId = "an";  // containment: "ann" only
  auto [ann, annErr] = uc->GetLikeExt(annFilter, 0, 10);
  ASSERT_FALSE(annErr);
  ASSERT_EQ(ann.size(), 2u);
  // The count with the same containment filter agrees with the joined search.
  EXPECT_EQ(uc->CountLike(annFilter).first, 2);
  for (const auto& r : ann) {
    // Both of ann's pairs carry her full names and contacts from the user join.
    EXPECT_EQ(r.FirstName + r.MiddleName + r.LastName + r.Email + r.Phone, "AnnMLeeann@x+1");
    // The company names are checked only for the acme pair.
    if (r.CompanyId == "acme") {
      EXPECT_EQ(r.CompanyShortName, "Acme");
      EXPECT_EQ(r.CompanyFullName, "Acme Ltd");
    }
  }
  // Placeholder rule: a long id standing in for the e-mail is cleared, a short one is kept; a
  // phone equal to the id is cleared at any length.
  auto rows = uc->GetLikeExt(all, 0, 10).first;
  ASSERT_EQ(rows.size(), 4u);
  // kNoMailUser sorts first; its id-valued e-mail and phone come back empty.
  EXPECT_EQ(rows[0].UserId, kNoMailUser);
  EXPECT_EQ(rows[0].Email, "");
  EXPECT_EQ(rows[0].Phone, "");
  EXPECT_EQ(rows[0].FirstName, "Nomail");
  EXPECT_EQ(rows[3].UserId, "bob");
  // bob's id is short, so it stays as the e-mail, while the phone equal to the id is cleared.
  EXPECT_EQ(rows[3].Email, "bob");
  EXPECT_EQ(rows[3].Phone, "");

  // A pair whose user row is missing still comes back, its user's values empty, its company's filled.
  InsertOrphan(Db(), "INSERT INTO " + RelationTable() + "(userId, companyId) VALUES('ghost', 'acme')");
  auto ghost = Unset<DbUserCompanyInfo>();
  ghost.UserId = "ghost";
  ExpectOneRow(
      uc->GetLikeExt(ghost, 0, 10),
      DbUserExtCompanyInfo{
          .UserId = "ghost", .CompanyId = "acme", .CompanyFullName = "Acme Ltd", .CompanyShortName = "Acme"});
}

// ---- claims ----

TEST_P(RelationsTest, ClaimsGetFreshIdsAndARepeatIsRefusedOrReplacedByDialect) {
  auto claims = Claims();
  auto first = NewClaim("ann", "admin");
  // A chosen role id and creation time, only to show that Create replaces both.
  first.RoleId = "mine";
  first.CreateTS = 5;
  ASSERT_FALSE(claims->Create(first));
  // A version-1 UUID: the third group starts with 1.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(first.RoleId, uuid)) << first.RoleId;
  // The given 5 was replaced by a time of Create's own.
  EXPECT_GT(first.CreateTS, 1600000000);

  auto second = NewClaim("ann", "admin");
  auto err = claims->Create(second);
  EXPECT_NE(second.RoleId, first.RoleId);  // assigned even when the insert fails
  EXPECT_EQ(err.has_value(), Mysql()) << err.value_or("");
  auto [rows, listErr] = claims->GetLike(Unset<DbClaimInfo>(), "", 0, 10, false);
  ASSERT_FALSE(listErr);
  ASSERT_EQ(rows.size(), 1u);
  // MySQL kept the first row; SQLite's replacement holds the second claim's id.
  EXPECT_EQ(rows[0].RoleId, Mysql() ? first.RoleId : second.RoleId);

  // Any one of the six values differing makes another claim.
  for (auto c : {NewClaim("bob", "admin"), NewClaim("ann", "user"), NewClaim("ann", "admin", "default")})
    ASSERT_FALSE(claims->Create(c));
  auto otherOptions = NewClaim("ann", "admin");
  otherOptions.Options = "o2";
  ASSERT_FALSE(claims->Create(otherOptions));
  // The first (or its replacement) plus the three variants and otherOptions: five claims.
  EXPECT_EQ(claims->CountLike(Unset<DbClaimInfo>(), false).first, 5);
  auto noUser = NewClaim("nobody", "admin");
  // A claim for a user who does not exist is refused.
  EXPECT_TRUE(claims->Create(noUser));  // the foreign key refuses it
}

TEST_P(RelationsTest, ClaimsGoByExactFilterAndWithTheirUserOrCompany) {
  auto claims = Claims();
  for (auto c :
       {NewClaim("ann", "admin"), NewClaim("ann", "administrator"), NewClaim("bob", "admin", "default")})
    ASSERT_FALSE(claims->Create(c));
  auto count = [&] { return claims->CountLike(Unset<DbClaimInfo>(), false).first; };

  auto emailOnly = Unset<DbClaimInfo>();
  emailOnly.Email = "ann@x";  // no column: not a filter
  auto zeroTime = Unset<DbClaimInfo>();
  zeroTime.CreateTS = 0;  // a value: the claims created at 0, none
  auto adminRole = Unset<DbClaimInfo>();
  adminRole.Role = "admin";  // equality: not "administrator"
  struct Case {
    DbClaimInfo filter;
    Error error;
    int64_t left;
  };
  // Empty filters are refused, filters matching nothing delete nothing, and role "admin" deletes
  // both admin claims, leaving only ann's administrator claim.
  for (const auto& c : std::vector<Case>{{Unset<DbClaimInfo>(), "filter is empty", 3},
                                         {emailOnly, "filter is empty", 3},
                                         {zeroTime, std::nullopt, 3},
                                         {NewClaim("nobody", "admin"), std::nullopt, 3},
                                         {adminRole, std::nullopt, 1}}) {
    EXPECT_EQ(claims->Delete(c.filter), c.error);
    EXPECT_EQ(count(), c.left);
  }
  // The foreign keys cascade from users and companies.
  auto bobs = NewClaim("bob", "user");
  // bob gets a claim again so the cascade from his deletion can be seen.
  ASSERT_FALSE(claims->Create(bobs));
  ASSERT_FALSE(users_->DeleteById("bob"));
  EXPECT_EQ(count(), 1);
  // Deleting acme removes ann's administrator claim, the last one.
  ASSERT_FALSE(companies_->DeleteById("acme"));
  EXPECT_EQ(count(), 0);

  Db().Exec("DROP TABLE claims");
  // Unlike the relation, claims report the same text on both dialects.
  EXPECT_EQ(claims->Delete(adminRole), "like not exist");
  // The count hides the missing table: 0 and no error, while the listing below reports it.
  EXPECT_EQ(claims->CountLike(Unset<DbClaimInfo>(), false), (std::pair<int64_t, Error>{0, std::nullopt}));
  auto [rows, err] = claims->GetLike(Unset<DbClaimInfo>(), "", 0, 10, false);
  EXPECT_TRUE(err);
  EXPECT_TRUE(rows.empty());
}

TEST_P(RelationsTest, ClaimSearchesFilterOrderPageAndJoinUserAndCompany) {
  auto claims = Claims();
  // Roles inserted out of order; r0 belongs to kNoMailUser, r1 to bob, the rest to ann, and only
  // r4 is in default.
  for (const std::string role : {"r3", "r1", "r4", "r0", "r2"}) {
    auto c = NewClaim(role == "r0"   ? kNoMailUser
                      : role == "r1" ? "bob"
                                     : "ann",
                      role, role == "r4" ? "default" : "acme");
    ASSERT_FALSE(claims->Create(c));
  }
  auto all = Unset<DbClaimInfo>();
  auto roles = [](const auto& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.Role);
    return out;
  };
  struct Page {
    std::string order;
    int64_t offset, limit;
    std::vector<std::string> roles;
  };
  // Ascending r0 to r4; descending with offset 1 skips r4 and keeps r3, r2, r1; offset 5 and a
  // limit of 0 give nothing.
  for (const auto& p : std::vector<Page>{{"role", 0, 2, {"r0", "r1"}},
                                         {"-role", 1, 3, {"r3", "r2", "r1"}},
                                         {"role", 4, 10, {"r4"}},
                                         {"role", 5, 10, {}},
                                         {"role", 0, 0, {}}}) {
    auto [plain, err] = claims->GetLike(all, p.order, p.offset, p.limit, false);
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(roles(plain), p.roles) << p.order << " " << p.offset;
    // The joined search cuts the same page in the same order as the plain one.
    auto [joined, extErr] = claims->GetLikeExt(all, p.order, p.offset, p.limit, false);
    ASSERT_FALSE(extErr) << *extErr;
    EXPECT_EQ(roles(joined), p.roles) << p.order << " " << p.offset;
  }

  // Filters: AND or OR between fields, containment within one.
  auto annOrDefault = Unset<DbClaimInfo>();
  annOrDefault.UserId = "ann";
  annOrDefault.CompanyId = "default";
  // AND: ann in default is only r4.
  EXPECT_EQ(claims->CountLike(annOrDefault, false).first, 1);
  // OR: ann's r2, r3 and r4, with r4 also the only claim in default, so three.
  EXPECT_EQ(claims->CountLike(annOrDefault, true).first, 3);
  EXPECT_EQ(roles(claims->GetLike(annOrDefault, "role", 0, 10, true).first),
            (std::vector<std::string>{"r2", "r3", "r4"}));

  auto joined = claims->GetLikeExt(all, "role", 0, 10, false).first;
  ASSERT_EQ(joined.size(), 5u);
  EXPECT_EQ(joined[0].UserId, kNoMailUser);  // placeholder rule applies: no e-mail, no phone
  EXPECT_EQ(joined[0].Email, "");
  EXPECT_EQ(joined[0].Phone, "");
  EXPECT_EQ(joined[0].FirstName, "Nomail");
  EXPECT_EQ(joined[1].UserId, "bob");  // a short id stays as the e-mail
  EXPECT_EQ(joined[1].Email, "bob");
  EXPECT_EQ(joined[1].Phone, "");
  const auto& r2 = joined[2];
  EXPECT_EQ(r2.Email + r2.Phone + r2.FirstName + r2.MiddleName + r2.LastName, "ann@x+1AnnMLee");
  EXPECT_EQ(r2.CompanyShortName + "|" + r2.CompanyFullName + "|" + r2.CompanyApiKey,
            "Acme|Acme Ltd|key-acme");
  // joined[4] is r4, the claim in default, carrying the root company's key.
  EXPECT_EQ(joined[4].CompanyApiKey, "key-root");

  // A claim whose user is missing comes back with that user's values empty and its company's filled.
  InsertOrphan(Db(),
               "INSERT INTO claims(roleId, userId, companyId, role, service, claim, options, createTS) "
               "VALUES('orphan', 'ghost', 'acme', 'r9', 's', 'c', 'o', 7)");
  auto r9 = Unset<DbClaimInfo>();
  r9.Role = "r9";
  ExpectOneRow(claims->GetLikeExt(r9, "", 0, 10, false), DbClaimExtInfo{.RoleId = "orphan",
                                                                        .UserId = "ghost",
                                                                        .CompanyId = "acme",
                                                                        .CompanyFullName = "Acme Ltd",
                                                                        .CompanyShortName = "Acme",
                                                                        .CompanyApiKey = "key-acme",
                                                                        .Role = "r9",
                                                                        .Service = "s",
                                                                        .Claim = "c",
                                                                        .Options = "o",
                                                                        .CreateTS = 7});
}

// ---- both ----

TEST_P(RelationsTest, CreationAndRebuildKeepRowsIndexesAndTheUniquenessRule) {
  auto uc = UserCompany();
  auto claims = Claims();
  ASSERT_FALSE(uc->Create({.UserId = "ann", .CompanyId = "acme"}));
  ASSERT_FALSE(uc->Create({.UserId = "bob", .CompanyId = "acme"}));
  for (auto c : {NewClaim("ann", "admin"), NewClaim("bob", "user")}) ASSERT_FALSE(claims->Create(c));
  // Claims ordered by role id, so the JSON before and after the rebuild can be compared whole.
  auto claimRows = [&] {
    return nlohmann::ordered_json(claims->GetLike(Unset<DbClaimInfo>(), "roleId", 0, 10, false).first);
  };
  auto pairRows = [&] {
    return nlohmann::ordered_json(uc->GetLikeExt(Unset<DbUserCompanyInfo>(), 0, 10).first);
  };
  auto claimsBefore = claimRows();
  auto pairsBefore = pairRows();

  auto indexes = [](const std::string& table, const std::set<std::string>& columns) {
    std::set<std::string> out;
    for (const auto& c : columns) out.insert(table + "_" + c);
    return out;
  };
  const std::set<std::string> claimColumns = {"roleId",  "userId", "companyId", "role",
                                              "service", "claim",  "options",   "createTS"};
  // The relation has an index on each of its two columns; the claims one on each of their eight.
  EXPECT_EQ(Indexes(RelationTable()), indexes(RelationTable(), {"userId", "companyId"}));
  EXPECT_EQ(Indexes("claims"), indexes("claims", claimColumns));
  // No triggers sit on the claims table.
  EXPECT_TRUE(Triggers("claims").empty());

  // Versions 1 and 4 change neither table.
  for (int64_t version : {1, 4}) {
    EXPECT_FALSE(uc->UpdateScheme(version));
    EXPECT_FALSE(claims->UpdateScheme(version));
  }
  EXPECT_EQ(Indexes("claims"), indexes("claims", claimColumns));
  // Version 3 rebuilds both tables; the index names below show they came from the copies named
  // with a trailing 0.
  ASSERT_FALSE(uc->UpdateScheme(3));
  ASSERT_FALSE(claims->UpdateScheme(3));
  EXPECT_EQ(claimRows(), claimsBefore);
  EXPECT_EQ(pairRows(), pairsBefore);
  // Rebuilt through the copies, whose indexes came along.
  EXPECT_EQ(Indexes("claims"), indexes("claims0", claimColumns));
  EXPECT_EQ(Indexes(RelationTable()), indexes(RelationTable() + "0", {"userId", "companyId"}));
  // Version 2 also runs without an error and keeps every row.
  ASSERT_FALSE(uc->UpdateScheme(2));
  ASSERT_FALSE(claims->UpdateScheme(2));
  EXPECT_EQ(claimRows(), claimsBefore);
  EXPECT_EQ(pairRows(), pairsBefore);

  // The uniqueness rule survived, with its dialect behaviour.
  EXPECT_EQ(uc->Create({.UserId = "ann", .CompanyId = "acme"}).has_value(), Mysql());
  auto again = NewClaim("ann", "admin");
  EXPECT_EQ(claims->Create(again).has_value(), Mysql());
  EXPECT_EQ(uc->CountLike(Unset<DbUserCompanyInfo>()).first, 2);
  EXPECT_EQ(claims->CountLike(Unset<DbClaimInfo>(), false).first, 2);
}

}  // namespace
}  // namespace repotest
