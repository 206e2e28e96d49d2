// Contracts and batches on both dialects: generated ids and times, updates that keep the creation
// time, reads and deletes by id with their per-dialect failures, the delete rules (MySQL triggers,
// SQLite foreign keys), API-key scope through the owning company (batches through their
// contract), the access check, joined searches paged before the joins, and rebuilds.
#include <algorithm>
#include <regex>

#include "ownersTest.h"

namespace repotest {
namespace {

using List = std::vector<std::string>;

// Builds on OwnersTest, whose users_, contracts_ and companies (acme, beta and the root "default")
// are used here. It adds a batches repository, device tables that refer to batches, and one
// contract and one batch for each company.
class OwnedTest : public OwnersTest {
 protected:
  void SetUp() override {
    OwnersTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the check stops this one
    // from building on a half-made fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    batches_ = Mysql() ? dbMysql::NewDbMysqlBatch(Env()) : dbSqlite::NewDbSqliteBatch(Env());
    // The devices that refer to batches, with the columns and foreign keys of their records.
    for (const std::string table : {"modems", "stations"}) {
      auto defs = table == "modems" ? StructToCreate(DbModemInfo{}) : StructToCreate(DbStationInfo{});
      auto foreign = table == "modems" ? StructToForeign(DbModemInfo{}) : StructToForeign(DbStationInfo{});
      Db().Exec("CREATE TABLE " + table + "(" + dbHelper::Join(defs, ", ") + ", " +
                dbHelper::Join(foreign, ", ") + ")");
    }
    // creator has every contact field, while kNoMailUser has only a first name. The joined
    // searches later show how each of them is filled.
    for (auto u : {DbUserInfo{.UserId = "slaveAdmin"},
                   DbUserInfo{.UserId = "creator",
                   .Email = "c@x",
                   .Phone = "+7",
                   .FirstName = "Cy",
                   .MiddleName = "M",
                   .LastName = "Reed"},
                   DbUserInfo{.UserId = kNoMailUser, .FirstName = "Nomail"}})
      ASSERT_FALSE(users_->Copy(u));
    // The contract under "default" is the fallback owner for batches, and the batch "unknown"
    // under it is the fallback owner for devices.
    for (auto k :
         {Contract("default", "default", "N0", "root contract"),
          Contract("k-acme", "acme", "N1", "acme deal"), Contract("k-beta", "beta", "N2", "beta deal")})
      ASSERT_FALSE(contracts_->Create(k));
    for (auto b : {Batch("unknown", "default"), Batch("b-acme", "k-acme"), Batch("b-beta", "k-beta")})
      ASSERT_FALSE(batches_->Create(b));
  }

  // CreateTS is left at 0, so Create stamps the current time.
  static DbContractInfo Contract(const std::string& id, const std::string& company, const std::string& number,
                                 const std::string& comment = "") {
    return {.ContractId = id,
            .Comment = comment,
            .Number = number,
            .CompanyId = company,
            .CreatorUserId = "creator",
            .PartnerUserId = kNoMailUser};
  }
  // Every numeric field is non-zero, so an update that writes 0 can be told apart from one that
  // leaves the value alone.
  static DbBatchInfo Batch(const std::string& id, const std::string& contract) {
    return {.BatchId = id,
            .ContractId = contract,
            .Comment = "about " + id,
            .Description = "d",
            .Document = "doc",
            .Sender = "s",
            .Receiver = "r",
            .Latitude = 55.75,
            .Longitude = -0.5,
            .Device = 3,
            .Warehouse = 4};
  }

  std::string Scalar(const std::string& text) { return Db().Scalar(text); }

  // Deleting a contract leaves its batches under `default`; deleting a batch leaves its devices
  // under `unknown`.
  void ExpectDeleteRules() {
    Db().Exec("INSERT INTO modems(modemId, batchId) VALUES(11, 'b-acme')");
    Db().Exec("INSERT INTO stations(stationId, batchId) VALUES(21, 'b-acme')");
    ASSERT_FALSE(contracts_->DeleteById("k-acme"));
    EXPECT_EQ(contracts_->GetById("k-acme").second, "id not exist");
    // The untouched beta batch shows that only the deleted contract's batches moved.
    EXPECT_EQ(batches_->GetById("b-acme").first[0].ContractId, "default");
    EXPECT_EQ(batches_->GetById("b-beta").first[0].ContractId, "k-beta");
    ASSERT_FALSE(batches_->DeleteById("b-acme"));
    EXPECT_EQ(Scalar("SELECT batchId FROM modems WHERE modemId = 11"), "unknown");
    EXPECT_EQ(Scalar("SELECT batchId FROM stations WHERE stationId = 21"), "unknown");
  }

  std::shared_ptr<IDbBatches> batches_;
};
REPO_TEST_ON_BOTH_DIALECTS(OwnedTest);

// Returns BatchId for any row type that has that field, such as plain or joined batch rows, and
// ContractId for every other row type.
template <class R>
List IdsOf(const std::vector<R>& rows) {
  List ids;
  for (const auto& r : rows) {
    if constexpr (requires { r.BatchId; })
      ids.push_back(r.BatchId);
    else
      ids.push_back(r.ContractId);
  }
  return ids;
}

// The pointers to members let one check serve both repositories. The check runs three times: with
// an empty id and a 0 time (both filled, and the stored row equals the filled struct), with a
// given id and time 12 (both kept), and with the same id again (refused).
template <class Repo, class R>
void ExpectCreateFillsOnlyWhatIsMissing(Repo& repo, R row, std::string R::*id, int64_t R::*createTS) {
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}");
  row.*id = "";
  row.*createTS = 0;  // 0 means "now", even for a legacy time of 1970
  int64_t before = dbHelper::NowTS();
  ASSERT_FALSE(repo.Create(row));
  EXPECT_TRUE(std::regex_match(row.*id, uuid)) << row.*id;
  EXPECT_GE(row.*createTS, before);
  auto [stored, err] = repo.GetById(row.*id);
  ASSERT_FALSE(err) << *err;
  EXPECT_EQ(nlohmann::ordered_json(stored[0]), nlohmann::ordered_json(row));

  R given = row;
  given.*id = "given";
  given.*createTS = 12;
  ASSERT_FALSE(repo.Create(given));
  EXPECT_EQ(given.*id, "given");
  EXPECT_EQ(repo.GetById("given").first[0].*createTS, 12);
  EXPECT_TRUE(repo.Create(given));  // the id is taken
}

// Each repository starts with 3 rows and gains 2 in the helper, giving 5. The counts below stay at
// 5, so the three refused creates stored nothing.
TEST_P(OwnedTest, CreateFillsIdAndTimeOnlyWhenMissingAndChecksTheOwner) {
  ExpectCreateFillsOnlyWhatIsMissing(*contracts_, Contract("", "acme", "N9"), &DbContractInfo::ContractId,
                                     &DbContractInfo::CreateTS);
  ExpectCreateFillsOnlyWhatIsMissing(*batches_, Batch("", "k-acme"), &DbBatchInfo::BatchId,
                                     &DbBatchInfo::CreateTS);
  // Owners must exist: the foreign keys refuse a missing company, user or contract.
  for (auto k : {Contract("k-x", "nowhere", "N"), DbContractInfo{.ContractId = "k-y",
                                                  .CompanyId = "acme",
                                                  .CreatorUserId = "nobody",
                                                  .PartnerUserId = kNoMailUser}})
    EXPECT_TRUE(contracts_->Create(k)) << k.ContractId;
  auto orphan = Batch("b-x", "nowhere");
  EXPECT_TRUE(batches_->Create(orphan));
  EXPECT_EQ(contracts_->CountLike(Unset<DbContractInfo>(), std::nullopt, false).first, 5);
  EXPECT_EQ(batches_->CountLike(Unset<DbBatchInfo>(), std::nullopt, false).first, 5);
}

TEST_P(OwnedTest, UpdateKeepsTheCreationTimeAndNeverClearsTexts) {
  auto stored = contracts_->GetById("k-acme").first[0];
  // CreateTS 0 is treated as unset here, and Update rewrites the caller's field to UnsetInt. The
  // empty Comment is not written either, so the stored comment and creation time stay as they
  // were.
  DbContractInfo change{.ContractId = "k-acme", .Number = "N1b", .CompanyId = "beta"};  // CreateTS 0
  ASSERT_FALSE(contracts_->Update(change));
  EXPECT_EQ(change.CreateTS, UnsetInt);
  auto after = contracts_->GetById("k-acme").first[0];
  EXPECT_EQ(after.Number, "N1b");
  EXPECT_EQ(after.CompanyId, "beta");
  EXPECT_EQ(after.Comment, stored.Comment);
  EXPECT_EQ(after.CreateTS, stored.CreateTS);
  // An explicit creation time other than 0 is written.
  DbContractInfo stamp{.ContractId = "k-acme", .CreateTS = 99};
  ASSERT_FALSE(contracts_->Update(stamp));
  EXPECT_EQ(contracts_->GetById("k-acme").first[0].CreateTS, 99);

  // Floats and integers other than the creation time: 0 is a value, the unset marker is not.
  auto zero = Unset<DbBatchInfo>();
  zero.BatchId = "b-acme";
  zero.Latitude = 0;
  zero.Device = 0;
  ASSERT_FALSE(batches_->Update(zero));
  auto untouched = Unset<DbBatchInfo>();
  untouched.BatchId = "b-acme";
  untouched.Receiver = "new receiver";
  ASSERT_FALSE(batches_->Update(untouched));
  auto b = batches_->GetById("b-acme").first[0];
  EXPECT_EQ(b.Latitude, 0);
  EXPECT_EQ(b.Longitude, -0.5);
  EXPECT_EQ(b.Device, 0);
  EXPECT_EQ(b.Warehouse, 4);
  EXPECT_EQ(b.Receiver, "new receiver");
  EXPECT_EQ(b.Sender, "s");

  // Without an id, both repositories refuse the update. An unknown id returns no error and creates
  // no row, as the following GetById shows.
  DbContractInfo noId{.Number = "x"};
  DbBatchInfo noBatchId{.Sender = "x"};
  EXPECT_EQ(contracts_->Update(noId), "id is empty");
  EXPECT_EQ(batches_->Update(noBatchId), "id is empty");
  DbContractInfo ghost{.ContractId = "ghost", .Number = "x"};
  EXPECT_FALSE(contracts_->Update(ghost));
  EXPECT_EQ(contracts_->GetById("ghost").second, "id not exist");
}

TEST_P(OwnedTest, ReadsAndDeletesByIdWithTheirDialectFailures) {
  // As with companies, a miss returns one default record together with the error.
  auto [contract, err] = contracts_->GetById("nobody");
  EXPECT_EQ(err, "id not exist");
  ASSERT_EQ(contract.size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json(contract[0]), nlohmann::ordered_json(DbContractInfo{}));
  auto [batch, batchErr] = batches_->GetById("nobody");
  EXPECT_EQ(batchErr, "id not exist");
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_FALSE(contracts_->DeleteById("nobody"));
  EXPECT_FALSE(batches_->DeleteById("nobody"));

  // The defaults cannot go while rows fall back on them. Contracts: MySQL passes the driver's
  // error on, SQLite says "id not exist"; batches say "id not exist" in both.
  auto contractErr = contracts_->DeleteById("default");
  ASSERT_TRUE(contractErr);
  EXPECT_EQ(*contractErr == "id not exist", !Mysql()) << *contractErr;
  if (Mysql()) {
    EXPECT_NE(contractErr->find("foreign key constraint fails"), std::string::npos) << *contractErr;
  }
  // A modem that refers to "unknown" keeps that batch from being deleted.
  Db().Exec("INSERT INTO modems(modemId, batchId) VALUES(1, 'unknown')");
  EXPECT_EQ(batches_->DeleteById("unknown"), "id not exist");
  // The failed deletes left both defaults in place.
  EXPECT_FALSE(contracts_->GetById("default").second);
  EXPECT_FALSE(batches_->GetById("unknown").second);
}

TEST_P(OwnedTest, DeletingAContractOrABatchHandsItsRowsToTheDefaults) {
  ExpectDeleteRules();
}

TEST_P(OwnedTest, ApiKeysReachContractsThroughTheirCompanyAndBatchesThroughTheirContract) {
  struct Case {
    Keys keys;
    List contracts, batches;
  };
  // The root company's key reaches the "default" contract and, through it, the "unknown" batch.
  // Absent or empty keys list everything. Results are ordered by id.
  std::vector<Case> cases = {
      {std::nullopt, {"default", "k-acme", "k-beta"}, {"b-acme", "b-beta", "unknown"}},
      {List{}, {"default", "k-acme", "k-beta"}, {"b-acme", "b-beta", "unknown"}},
      {List{"key-acme"}, {"k-acme"}, {"b-acme"}},
      {List{"key-root"}, {"default"}, {"unknown"}},
      {List{"key-beta", "key-acme"}, {"k-acme", "k-beta"}, {"b-acme", "b-beta"}},
      {List{"nobody", "' OR '1'='1"}, {}, {}},
  };
  auto allContracts = Unset<DbContractInfo>();
  auto allBatches = Unset<DbBatchInfo>();
  for (const auto& c : cases) {
    std::string label = testing::PrintToString(c.keys);
    auto [k, kErr] = contracts_->GetLike(allContracts, c.keys, "contractId", 0, 10, false);
    ASSERT_FALSE(kErr) << *kErr;
    EXPECT_EQ(IdsOf(k), c.contracts) << label;
    EXPECT_EQ(IdsOf(contracts_->GetLikeExt(allContracts, c.keys, "contractId", 0, 10, false).first),
              c.contracts)
        << label;
    EXPECT_EQ(contracts_->CountLike(allContracts, c.keys, false).first,
              static_cast<int64_t>(c.contracts.size()))
        << label;
    auto [b, bErr] = batches_->GetLike(allBatches, c.keys, "batchId", 0, 10, false);
    ASSERT_FALSE(bErr) << *bErr;
    EXPECT_EQ(IdsOf(b), c.batches) << label;
    EXPECT_EQ(IdsOf(batches_->GetLikeExt(allBatches, c.keys, "batchId", 0, 10, false).first), c.batches)
        << label;
    EXPECT_EQ(batches_->CountLike(allBatches, c.keys, false).first, static_cast<int64_t>(c.batches.size()))
        << label;
  }

  // Filters apply within the scope, joined with AND or OR.
  Keys both = List{"key-acme", "key-beta"};
  // Despite its name, this filter asks for number N2 and company acme. ANDed, no contract matches.
  // ORed (last argument true), k-acme matches on company and k-beta on number. Under key-acme
  // alone only k-acme remains, giving 1.
  auto n1OrAcme = Unset<DbContractInfo>();
  n1OrAcme.Number = "N2";
  n1OrAcme.CompanyId = "acme";
  EXPECT_EQ(contracts_->CountLike(n1OrAcme, both, false).first, 0);
  EXPECT_EQ(IdsOf(contracts_->GetLike(n1OrAcme, both, "contractId", 0, 10, true).first),
            (List{"k-acme", "k-beta"}));
  EXPECT_EQ(contracts_->CountLike(n1OrAcme, List{"key-acme"}, true).first, 1);

  // The walk is live: a contract handed to another company takes its batches along.
  DbContractInfo move{.ContractId = "k-beta", .CompanyId = "acme"};
  ASSERT_FALSE(contracts_->Update(move));
  EXPECT_EQ(IdsOf(batches_->GetLike(allBatches, List{"key-acme"}, "batchId", 0, 10, false).first),
            (List{"b-acme", "b-beta"}));
  EXPECT_EQ(batches_->CountLike(allBatches, List{"key-beta"}, false).first, 0);
}

TEST_P(OwnedTest, AccessCheckListsTheIdsTheKeysDoNotReach) {
  struct Case {
    Keys ids, keys;
    List deniedContracts, deniedBatches;
  };
  // Each repository treats ids of the other kind as unknown, so they are denied. In the first
  // case, the contracts repository denies both batches and k-beta, and the batches repository
  // denies both contracts and b-beta. A repeated id is reported once. An empty or absent key list,
  // or an empty or absent id list, denies nothing.
  std::vector<Case> cases = {
      {List{"k-acme", "k-beta", "b-acme", "b-beta"},
       List{"key-acme"},
       {"b-acme", "b-beta", "k-beta"},
       {"b-beta", "k-acme", "k-beta"}},
      {List{"default", "unknown"}, List{"key-root"}, {"unknown"}, {"default"}},
      {List{"k-acme", "k-acme", "ghost"}, List{"key-acme", "key-beta"}, {"ghost"}, {"ghost", "k-acme"}},
      {List{"ghost"}, List{}, {}, {}},
      {List{"ghost"}, std::nullopt, {}, {}},
      {List{}, List{"key-acme"}, {}, {}},
      {std::nullopt, List{"key-acme"}, {}, {}},
  };
  for (const auto& c : cases) {
    std::string label = testing::PrintToString(c.ids) + " " + testing::PrintToString(c.keys);
    auto [contracts, err] = contracts_->AccessApiKeyCheck(c.ids, c.keys);
    ASSERT_FALSE(err) << *err;
    std::sort(contracts.begin(), contracts.end());
    EXPECT_EQ(contracts, c.deniedContracts) << label;
    auto [batches, batchErr] = batches_->AccessApiKeyCheck(c.ids, c.keys);
    ASSERT_FALSE(batchErr) << *batchErr;
    std::sort(batches.begin(), batches.end());
    EXPECT_EQ(batches, c.deniedBatches) << label;
  }
}

TEST_P(OwnedTest, JoinedSearchesPageLikeThePlainOnesAndFillTheOwners) {
  // This gives 8 contracts and 8 batches, 6 of each under acme.
  for (int i = 0; i < 5; ++i) {
    auto k = Contract("k-" + std::to_string(i), "acme", "M" + std::to_string(i));
    ASSERT_FALSE(contracts_->Create(k));
    auto b = Batch("b-" + std::to_string(i), k.ContractId);
    ASSERT_FALSE(batches_->Create(b));
  }
  struct Page {
    Keys keys;
    std::string order;
    int64_t offset, limit;
  };
  // The final page has limit 0, which must return no rows.
  for (const auto& p : std::vector<Page>{{std::nullopt, "-contractId", 1, 3},
                                         {std::nullopt, "number", 6, 10},
                                         {List{"key-acme"}, "-contractId", 2, 2},
                                         {List{"key-acme"}, "contractId", 5, 5},
                                         {List{"key-acme"}, "contractId", 0, 0}}) {
    std::string label = testing::PrintToString(p.keys) + p.order + std::to_string(p.offset);
    auto plainContracts =
        contracts_->GetLike(Unset<DbContractInfo>(), p.keys, p.order, p.offset, p.limit, false).first;
    auto [joinedContracts, err] =
        contracts_->GetLikeExt(Unset<DbContractInfo>(), p.keys, p.order, p.offset, p.limit, false);
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(IdsOf(joinedContracts), IdsOf(plainContracts)) << label;
    // The expected size is the number of rows in scope minus the offset, kept between 0 and the
    // limit. For example, no keys, offset 1 and limit 3 give clamp(7, 0, 3) = 3; key-acme, offset
    // 5 and limit 5 give clamp(1, 0, 5) = 1.
    EXPECT_EQ(joinedContracts.size(),
              static_cast<size_t>(std::clamp<int64_t>((p.keys ? 6 : 8) - p.offset, 0, p.limit)))
        << label;
    // Maps each contract order to a batch order, so every page is also tried on batches, in both
    // directions.
    std::string batchOrder = p.order == "number"       ? "comment"
                             : p.order == "contractId" ? "batchId"
                                                       : "-batchId";
    auto plainBatches =
        batches_->GetLike(Unset<DbBatchInfo>(), p.keys, batchOrder, p.offset, p.limit, false).first;
    auto [joinedBatches, batchErr] =
        batches_->GetLikeExt(Unset<DbBatchInfo>(), p.keys, batchOrder, p.offset, p.limit, false);
    ASSERT_FALSE(batchErr) << *batchErr;
    EXPECT_EQ(IdsOf(joinedBatches), IdsOf(plainBatches)) << label;
  }

  // Company names land in their own fields; contacts come as stored (the creator's missing
  // e-mail shows its id).
  auto acme = Unset<DbContractInfo>();
  acme.ContractId = "k-acme";
  auto k = contracts_->GetLikeExt(acme, std::nullopt, "", 0, 10, false).first;
  ASSERT_EQ(k.size(), 1u);
  // Company names come from the owning company record, which OwnersTest creates.
  EXPECT_EQ(k[0].CompanyShortName + "|" + k[0].CompanyFullName, "Acme|Acme Ltd");
  EXPECT_EQ(k[0].CreatorEmail + k[0].CreatorPhone + k[0].CreatorFirstName + k[0].CreatorMiddleName +
                k[0].CreatorLastName,
            "c@x+7CyMReed");
  // The partner has no e-mail or phone, and both fields come back holding the user id.
  EXPECT_EQ(k[0].PartnerUserId, kNoMailUser);
  EXPECT_EQ(k[0].PartnerEmail, kNoMailUser);
  EXPECT_EQ(k[0].PartnerPhone, kNoMailUser);
  EXPECT_EQ(k[0].PartnerFirstName, "Nomail");
  EXPECT_EQ(k[0].Number + k[0].Comment, "N1acme deal");

  // A batch under `default` shows that contract's comment and number, and every batch field.
  auto unknown = Unset<DbBatchInfo>();
  unknown.BatchId = "unknown";
  auto b = batches_->GetLikeExt(unknown, std::nullopt, "", 0, 10, false).first;
  ASSERT_EQ(b.size(), 1u);
  auto expected = Batch("unknown", "default");
  expected.CreateTS = b[0].CreateTS;
  // MergeStruct copies the batch fields into the joined record, and then the two contract fields
  // are added. CreateTS is taken from the row read back, because Create stamped it with the
  // current time.
  DbBatchExtInfo want{};
  MergeStruct(expected, want, 0);
  want.ContractComment = "root contract";
  want.ContractNumber = "N0";
  EXPECT_EQ(nlohmann::ordered_json(b[0]), nlohmann::ordered_json(want));

  // Missing owners decode to empty values, not errors, and the joins after them still fill.
  InsertOrphan(
      Db(),
      "INSERT INTO contracts(contractId, comment, number, companyId, creatorUserId, partnerUserId, createTS) "
      "VALUES('k-orphan', '', 'X', 'gone', 'ghost', 'creator', 1)");
  InsertOrphan(
      Db(),
      "INSERT INTO batches(batchId, contractId, comment, description, createTS, document, sender, receiver, "
      "latitude, longitude, device, warehouse) VALUES('b-orphan', 'gone', '', '', 1, '', '', '', 0, 0, 0, "
      "0)");
  auto orphanContract = Unset<DbContractInfo>();
  orphanContract.ContractId = "k-orphan";
  ExpectOneRow(contracts_->GetLikeExt(orphanContract, std::nullopt, "", 0, 10, false),
               DbContractExtInfo{.ContractId = "k-orphan",
                                 .Number = "X",
                                 .CompanyId = "gone",
                                 .CreatorUserId = "ghost",
                                 .PartnerUserId = "creator",
                                 .PartnerEmail = "c@x",
                                 .PartnerPhone = "+7",
                                 .PartnerFirstName = "Cy",
                                 .PartnerMiddleName = "M",
                                 .PartnerLastName = "Reed",
                                 .CreateTS = 1});
  auto orphanBatch = Unset<DbBatchInfo>();
  orphanBatch.BatchId = "b-orphan";
  ExpectOneRow(batches_->GetLikeExt(orphanBatch, std::nullopt, "", 0, 10, false),
               DbBatchExtInfo{.BatchId = "b-orphan", .ContractId = "gone", .CreateTS = 1});
}

TEST_P(OwnedTest, CreationAndRebuildKeepRowsIndexesAndDeleteRules) {
  // One index is expected per listed column, named table_column. The comment columns have none.
  auto indexes = [](const std::string& table, const std::vector<std::string>& columns) {
    std::set<std::string> out;
    for (const auto& c : columns) out.insert(table + "_" + c);
    return out;
  };
  const List contractColumns = {"contractId",    "number",        "companyId",
                                "creatorUserId", "partnerUserId", "createTS"};
  const List batchColumns = {"batchId",  "contractId", "description", "createTS", "document", "sender",
                             "receiver", "latitude",   "longitude",   "device",   "warehouse"};
  EXPECT_EQ(Indexes("contracts"), indexes("contracts", contractColumns));
  EXPECT_EQ(Indexes("batches"), indexes("batches", batchColumns));
  auto contractTriggers = Triggers("contracts");
  auto batchTriggers = Triggers("batches");
  // MySQL keeps the delete rules in triggers, one on contracts and two on batches. SQLite uses
  // foreign keys and has no triggers.
  EXPECT_EQ(contractTriggers.size(), Mysql() ? 1u : 0u);
  EXPECT_EQ(batchTriggers.size(), Mysql() ? 2u : 0u);

  auto rows = [&] {
    return nlohmann::ordered_json(
               contracts_->GetLike(Unset<DbContractInfo>(), std::nullopt, "contractId", 0, 10, false).first)
               .dump() +
           nlohmann::ordered_json(
               batches_->GetLike(Unset<DbBatchInfo>(), std::nullopt, "batchId", 0, 10, false).first)
               .dump();
  };
  auto before = rows();
  // Versions 1 and 4 change nothing: triggers and indexes are the same afterwards.
  for (int64_t version : {1, 4}) {
    EXPECT_FALSE(contracts_->UpdateScheme(version));
    EXPECT_FALSE(batches_->UpdateScheme(version));
  }
  EXPECT_EQ(Triggers("contracts"), contractTriggers);
  EXPECT_EQ(Indexes("batches"), indexes("batches", batchColumns));

  // Version 3 rebuilds both tables through a copy. The rows stay the same, and the indexes now
  // carry the copy's name, for example contracts0_contractId.
  ASSERT_FALSE(contracts_->UpdateScheme(3));
  ASSERT_FALSE(batches_->UpdateScheme(3));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(Indexes("contracts"), indexes("contracts0", contractColumns));
  EXPECT_EQ(Indexes("batches"), indexes("batches0", batchColumns));
  // MySQL: the copies brought freshly named triggers of their own.
  for (const auto& [table, old] : {std::pair{std::string("contracts"), contractTriggers},
                                   std::pair{std::string("batches"), batchTriggers}}) {
    auto now = Triggers(table);
    EXPECT_EQ(now.size(), old.size()) << table;
    for (const auto& t : now) {
      EXPECT_EQ(t.rfind(table + "0_", 0), 0u) << t;
      EXPECT_EQ(old.count(t), 0u) << t;
    }
  }
  // The delete rules still hold on the rebuilt tables.
  ExpectDeleteRules();
}

}  // namespace
// A rebuild that stops half-way (here the old table has a column the copy does not take) leaves
// the table as it was and the repository's connections checking foreign keys again.
TEST_P(OwnedTest, AFailedRebuildLeavesForeignKeysChecked) {
  std::string before = Db().Scalar("SELECT COUNT(*) FROM contracts");
  // An extra column that the copy does not take makes the version 3 rebuild fail.
  Db().Exec("ALTER TABLE contracts ADD COLUMN extra INTEGER");
  EXPECT_TRUE(contracts_->UpdateScheme(3));
  EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM contracts"), before);
  DbContractInfo orphan{.ContractId = "k-orphan", .CompanyId = "no-such-company"};
  // The refused orphan shows that foreign keys are checked again after the failed rebuild.
  EXPECT_TRUE(contracts_->Create(orphan));
}

}  // namespace repotest
