// Device–company relations on both dialects: creation and deletion rules, exact versus containment
// searches with and without API keys (the scoped forms name the relation table's columns), the
// duplicates the scope brings, and creation and rebuild of the tables.
#include "deviceTest.h"

namespace repotest {
namespace {

// Adds helpers for reading and filtering modem–company relation rows to the shared device fixture.
class DeviceCompanyTest : public DeviceTest {
 protected:
  // Pairs as "modem:company", sorted.
  template <class Row>
  static List PairsOf(const std::vector<Row>& rows) {
    List out;
    for (const auto& r : rows) out.push_back(std::to_string(r.ModemId) + ":" + r.CompanyId);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Every stored row: an all-unset filter, no keys, offset 0, limit 100 (far above the few rows
  // these tests make), and-mode, containment.
  List StoredPairs() {
    return PairsOf(
        modemCompany_->GetLike(Unset<DbModemCompanyInfo>(), std::nullopt, 0, 100, false, false).first);
  }
  // Leaves every other field at its default. A zero modem or an empty company is what Create
  // refuses and what Delete takes as "any", while an exact search treats 0 as a value.
  static DbModemCompanyInfo Filter(int64_t modem, const std::string& company) {
    return {.ModemId = modem, .CompanyId = company};
  }
};
REPO_TEST_ON_BOTH_DIALECTS(DeviceCompanyTest);

TEST_P(DeviceCompanyTest, CreateNeedsBothKeysAndExistingPartners) {
  AddModem(Modem(1, "b-acme"));
  // Only the missing-field refusals have a fixed text; for missing partners the test asks just for
  // some error.
  EXPECT_EQ(modemCompany_->Create(Filter(0, "acme")), "some field empty");
  EXPECT_EQ(modemCompany_->Create(Filter(1, "")), "some field empty");
  EXPECT_TRUE(modemCompany_->Create(Filter(99, "acme")));    // no such modem
  EXPECT_TRUE(modemCompany_->Create(Filter(1, "nowhere")));  // no such company
  ASSERT_FALSE(modemCompany_->Create(Filter(1, "beta")));
  // A repeated pair: MySQL refuses it, SQLite replaces the row; one row either way.
  EXPECT_EQ(modemCompany_->Create(Filter(1, "beta")).has_value(), Mysql());
  EXPECT_EQ(StoredPairs(), List{"1:beta"});
}

TEST_P(DeviceCompanyTest, DeleteRemovesTheRowsEqualToEverySetField) {
  AddScopeWorld();  // 1:beta, 3:acme, 3:beta
  // With both fields unset Delete refuses, and it has rewritten the caller's zero id to UnsetInt,
  // so the filter object is changed in place.
  DbModemCompanyInfo nothing = Filter(0, "");
  EXPECT_EQ(modemCompany_->Delete(nothing), "filter is empty");
  EXPECT_EQ(nothing.ModemId, UnsetInt);
  struct Case {
    DbModemCompanyInfo filter;
    List left;
  };
  // Fields compare by equality, never containment: "bet" removes nothing, nor does a pair that is
  // not stored (2:acme), and neither answers with an error.
  for (auto c : std::vector<Case>{{Filter(0, "beta"), {"3:acme"}},  // a device id of 0 means any device
                                  {Filter(3, ""), {"1:beta"}},
                                  {Filter(3, "beta"), {"1:beta", "3:acme"}},
                                  {Filter(2, "acme"), {"1:beta", "3:acme", "3:beta"}},
                                  {Filter(UnsetInt, "bet"), {"1:beta", "3:acme", "3:beta"}}}) {
    std::string label = std::to_string(c.filter.ModemId) + ":" + c.filter.CompanyId;
    EXPECT_FALSE(modemCompany_->Delete(c.filter)) << label;
    EXPECT_EQ(StoredPairs(), c.left) << label;
    // Empties the table and links the three pairs again, so each case starts from the same rows.
    Db().Exec("DELETE FROM " + Dialect().modemCompany);
    for (auto [m, company] : {std::pair{1, "beta"}, {3, "acme"}, {3, "beta"}}) Link(m, company);
  }
}

TEST_P(DeviceCompanyTest, SearchesMatchExactlyOrByContainmentWithinTheScope) {
  // "ab" is contained in "xaby", so a containment search on "ab" finds both companies' rows while
  // an exact one finds only the row of "ab".
  auto companies = Companies();
  for (const std::string id : {"ab", "xaby"}) {
    DbCompanyInfo c{.CompanyId = id, .ShortName = "S" + id, .FullName = "F" + id};
    ASSERT_FALSE(companies->Create(c));
  }
  AddModem(Modem(1, "b-acme"));
  AddModem(Modem(2, "b-beta"));
  // Modem 12 is root's but linked to acme; its id contains "1", so containment on modem 1 reaches
  // it too.
  AddModem(Modem(12, "unknown"));
  Link(1, "ab");
  Link(2, "xaby");
  Link(12, "acme");
  const std::map<std::string, std::string> names = {
      {"ab", "Sab|Fab"}, {"xaby", "Sxaby|Fxaby"}, {"acme", "Acme|Acme Ltd"}};
  struct Case {
    DbModemCompanyInfo filter;
    Keys keys;
    bool orFlag, exact;
    List pairs;
  };
  const Keys none = std::nullopt;
  const Keys acme = List{"key-acme"}, beta = List{"key-beta"};
  // With orFlag the set fields are joined by OR: modem 1 or acme gives 1:ab and 12:acme, where AND
  // needs both on one row. Under key-acme the scope is modem 1 through acme's batch plus modem 12
  // through its relation row.
  const std::vector<Case> cases = {
      {Filter(UnsetInt, "ab"), none, false, false, {"1:ab", "2:xaby"}},
      {Filter(UnsetInt, "ab"), none, false, true, {"1:ab"}},
      {Filter(1, ""), none, false, false, {"12:acme", "1:ab"}},
      {Filter(1, ""), none, false, true, {"1:ab"}},
      {Filter(0, ""), none, false, true, {}},  // 0 is a value, not "any"
      {Filter(1, "acme"), none, true, true, {"12:acme", "1:ab"}},
      {Filter(1, "acme"), none, false, true, {}},
      {Filter(UnsetInt, ""), acme, false, true, {"12:acme", "1:ab"}},
      {Filter(1, ""), acme, false, true, {"1:ab"}},
      {Filter(1, ""), beta, false, true, {}},  // modem 1 is acme's and not linked to beta
      {Filter(1, ""), acme, false, false, {"12:acme", "1:ab"}},
      {Filter(UnsetInt, "ab"), acme, false, false, {"1:ab"}},
      {Filter(UnsetInt, "ab"), beta, false, false, {"2:xaby"}},
      {Filter(2, "ab"), beta, false, true, {}},
  };
  // Each case is checked three ways: plain rows, joined rows whose company names come from the
  // companies table, and the count, which must equal the number of pairs.
  for (const auto& c : cases) {
    std::string label = std::to_string(c.filter.ModemId) + ":" + c.filter.CompanyId + " " +
                        testing::PrintToString(c.keys) + (c.orFlag ? " or" : " and") +
                        (c.exact ? " exact" : " like");
    auto [rows, err] = modemCompany_->GetLike(c.filter, c.keys, 0, 10, c.orFlag, c.exact);
    ASSERT_FALSE(err) << label << ": " << *err;
    EXPECT_EQ(PairsOf(rows), c.pairs) << label;
    auto [joined, extErr] = modemCompany_->GetLikeExt(c.filter, c.keys, 0, 10, c.orFlag, c.exact);
    ASSERT_FALSE(extErr) << label << ": " << *extErr;
    EXPECT_EQ(PairsOf(joined), c.pairs) << label;
    for (const auto& j : joined)
      EXPECT_EQ(j.CompanyShortName + "|" + j.CompanyFullName, names.at(j.CompanyId)) << label;
    EXPECT_EQ(modemCompany_->CountLike(c.filter, c.keys, c.orFlag, c.exact).first,
              static_cast<int64_t>(c.pairs.size()))
        << label;
  }
}

TEST_P(DeviceCompanyTest, ScopedSearchesRepeatARowOncePerTimeItsDeviceIsReached) {
  AddScopeWorld();  // 3 is root's and linked to acme and beta
  Keys rootAndAcme = List{"key-root", "key-acme"};
  auto three = Filter(3, "");
  // Modem 3 is reached twice, through root's batch for key-root and through its relation row for
  // key-acme, and each route repeats both of its rows: 2 × 2 = 4.
  EXPECT_EQ(PairsOf(modemCompany_->GetLike(three, rootAndAcme, 0, 10, false, true).first),
            (List{"3:acme", "3:acme", "3:beta", "3:beta"}));
  EXPECT_EQ(modemCompany_->CountLike(three, rootAndAcme, false, true).first, 4);
  auto [joined, err] = modemCompany_->GetLikeExt(three, rootAndAcme, 0, 10, false, true);
  ASSERT_FALSE(err) << *err;
  ASSERT_EQ(joined.size(), 4u);
  for (const auto& j : joined)
    EXPECT_EQ(j.CompanyShortName + " " + j.CompanyFullName,
              j.CompanyId == "acme" ? "Acme Acme Ltd" : "Beta Beta Ltd");
  // Every row of every reached device, whichever company it names; paged after the join.
  auto all = Unset<DbModemCompanyInfo>();
  // Reached are modem 3 twice and modem 1 once (acme's batch). Modem 3 brings two rows each time
  // and modem 1 its one row to beta, so 2 × 2 + 1 = 5, and offset 3 leaves 2 of them.
  EXPECT_EQ(modemCompany_->CountLike(all, rootAndAcme, false, false).first, 5);
  EXPECT_EQ(modemCompany_->GetLike(all, rootAndAcme, 3, 10, false, false).first.size(), 2u);
  EXPECT_EQ(modemCompany_->GetLikeExt(all, rootAndAcme, 1, 3, false, false).first.size(), 3u);
  EXPECT_EQ(modemCompany_->CountLike(all, List{"nobody"}, false, false).first, 0);
}

TEST_P(DeviceCompanyTest, TablesAreMadeOnceAndRebuiltWithTheirRows) {
  AddScopeWorld();
  const std::string table = Dialect().modemCompany, stationTable = Dialect().stationCompany;
  // Each relation table has one index per column, named table_column.
  EXPECT_EQ(Indexes(table), (std::set<std::string>{table + "_modemId", table + "_companyId"}));
  EXPECT_EQ(Indexes(stationTable),
            (std::set<std::string>{stationTable + "_stationId", stationTable + "_companyId"}));
  // A second repository on the same Env, so its UpdateScheme acts on the tables the fixture uses;
  // it is closed at the end.
  auto again = Mysql() ? dbMysql::NewDbMysqlModemCompany(Env()) : dbSqlite::NewDbSqliteModemCompany(Env());
  const List before = StoredPairs();
  ASSERT_EQ(before.size(), 3u);
  // Only version 3 is expected to rebuild; versions 1 and 4 must just answer without error.
  for (int64_t version : {1, 4}) EXPECT_FALSE(again->UpdateScheme(version));
  ASSERT_FALSE(again->UpdateScheme(3));
  EXPECT_EQ(StoredPairs(), before);
  // After the rebuild the index names carry a 0 after the table name, e.g. table + "0_modemId",
  // and the rows are the same three pairs.
  EXPECT_EQ(Indexes(table), (std::set<std::string>{table + "0_modemId", table + "0_companyId"}));
  // The rebuilt table keeps its rules: unique pairs and cascades from the modem.
  EXPECT_EQ(modemCompany_->Create(Filter(1, "beta")).has_value(), Mysql());
  // Deleting modem 3 takes both of its relation rows with it, leaving only 1:beta.
  ASSERT_FALSE(modems_->DeleteById(3));
  EXPECT_EQ(StoredPairs(), List{"1:beta"});
  EXPECT_FALSE(again->Close());
}

}  // namespace
}  // namespace repotest
