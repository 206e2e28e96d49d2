// Modems and stations on both dialects: creation and update rules, reads that never carry the PIN
// code, the API-key scope through batch ownership and relation rows (duplicates kept), the access
// check with integer ids, and PIN-code access by mode, including two closes racing on one device.
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "deviceTest.h"

namespace repotest {
namespace {

// Adds nothing to the device fixture; every test runs once per dialect.
class DevicesTest : public DeviceTest {};
REPO_TEST_ON_BOTH_DIALECTS(DevicesTest);

TEST_P(DevicesTest, CreateFillsTimeAndBatchAndRefusesIdZero) {
  // Id 0 is refused before anything is stored, as the count of 0 right after shows.
  DbModemInfo zero = Modem(0, "b-acme");
  EXPECT_EQ(modems_->Create(zero), "invalid id");
  EXPECT_EQ(modems_->CountLike(Unset<DbModemInfo>(), std::nullopt, false).first, 0);

  DbModemInfo bare{.ModemId = 5};  // no batch, no time, empty mode, PIN 0
  int64_t before = dbHelper::NowTS();
  // Create writes the filled-in batch "unknown" and the current time back into the caller's
  // struct, and the stored row equals that struct field for field.
  ASSERT_FALSE(modems_->Create(bare));
  EXPECT_EQ(bare.BatchId, "unknown");
  EXPECT_GE(bare.CreateTS, before);
  auto stored = modems_->GetById("5").first[0];
  EXPECT_EQ(nlohmann::ordered_json(stored), nlohmann::ordered_json(bare));
  EXPECT_EQ(ModeOf(5), "");  // every column is written: no column default for the mode

  // A taken id and a batch that does not exist are both refused; only modem 5 remains.
  EXPECT_TRUE(modems_->Create(bare));  // the id is taken
  auto orphan = Modem(6, "no-such-batch");
  EXPECT_TRUE(modems_->Create(orphan));
  EXPECT_EQ(modems_->CountLike(Unset<DbModemInfo>(), std::nullopt, false).first, 1);
}

// The batch form answers and stores exactly what one Create per modem does, in order, with
// refused modems close together (several in one statement) and hints both right and wrong.
TEST_P(DevicesTest, CreateManyAnswersEachModemAsCreateWould) {
  AddModem(Modem(500, "b-acme"));
  std::vector<DbModemInfo> modems;
  std::vector<bool> expectRefused;
  // Sixty modems: i % 7 == 0 gives a missing batch (8 modems), i % 19 == 0 gives id 0 (19, 38,
  // 57), i = 23 and 46 repeat the ids 22 and 45 just stored, and i = 30 repeats 500. That makes 14
  // refusals in all.
  for (int64_t i = 1; i <= 60; ++i) {
    const char* batch = i % 7 == 0 ? "no-such-batch" : (i % 2 ? "b-acme" : "b-beta");
    modems.push_back(Modem(i % 19 == 0 ? 0 : i, batch));        // id 0: refused before any statement
    if (i % 23 == 0) modems.push_back(Modem(i - 1, "b-beta"));  // the id was just taken
    if (i == 30) modems.push_back(Modem(500, "b-acme"));        // taken before
    // The hints follow i % 5 alone, whatever makes a modem fail; resize pads with false the slots
    // added by the extra modems.
    expectRefused.push_back(i % 5 == 0);                        // right for some, wrong for others
  }
  modems.push_back({.ModemId = 61});  // time and batch filled in
  expectRefused.resize(modems.size());

  // All stored rows as one "id:batch" string ordered by id. The SQLite form sorts in a subquery
  // and groups the sorted rows.
  auto rows = [&] {
    return Db().Scalar(Mysql()
                           ? "SELECT GROUP_CONCAT(CONCAT(modemId, ':', batchId) ORDER BY modemId) FROM modems"
                           : "SELECT GROUP_CONCAT(modemId || ':' || batchId, ',') FROM "
                             "(SELECT * FROM modems ORDER BY modemId)");
  };
  // CreateMany fills fields of the modems it is given, so it gets a copy and the originals stay as
  // built for the one-by-one replay.
  auto together = modems;
  std::vector<Error> answers = modems_->CreateMany(together, expectRefused);
  std::string stored = rows();
  ASSERT_EQ(answers.size(), modems.size());

  // Goes back to only modem 500, then creates each modem alone: its answer, its filled struct and
  // finally the stored rows must match the batch run.
  Db().Exec("DELETE FROM modems WHERE modemId <> 500");
  for (size_t i = 0; i < modems.size(); ++i) {
    SCOPED_TRACE("modem " + std::to_string(i) + ", id " + std::to_string(modems[i].ModemId));
    EXPECT_EQ(answers[i], modems_->Create(modems[i]));
    modems[i].CreateTS = together[i].CreateTS;  // filled in a moment apart
    EXPECT_EQ(nlohmann::ordered_json(together[i]), nlohmann::ordered_json(modems[i]));
  }
  EXPECT_EQ(rows(), stored);
  // By the construction above 14 modems are refused; the check asks for at least 6.
  EXPECT_GE(std::count_if(answers.begin(), answers.end(), [](const Error& e) { return e.has_value(); }), 6);
}

// For a bulk load the indexes that serve only searches go and come back: meanwhile refusals are
// the same, and afterwards the table is exactly as created (indexes, their order and prefixes).
TEST_P(DevicesTest, SearchIndexesDroppedForALoadComeBackAsCreated) {
  // The table's full definition text: SQLite joins the sql of the table and its indexes from
  // sqlite_master ordered by name, and MySQL gives the second column of SHOW CREATE TABLE.
  auto definition = [&] {
    if (!Mysql())
      return Db().Scalar(
          "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
          "WHERE tbl_name = 'modems' ORDER BY name)");
    auto [rows, err] = Db().Raw().Query("SHOW CREATE TABLE modems");
    std::string name, text;
    if (err || !rows.Next() || rows.ScanAll(&name, &text)) ADD_FAILURE() << err.value_or("no definition");
    return text;
  };
  const std::string created = definition();
  AddModem(Modem(1, "b-acme"));

  // Only the modemId and batchId indexes stay, and with them the refusals of a taken id and a
  // missing batch, while a good modem is still stored.
  ASSERT_FALSE(modems_->DropSearchIndexes());
  EXPECT_EQ(Indexes("modems"), (std::set<std::string>{"modems_modemId", "modems_batchId"}));
  DbModemInfo taken = Modem(1, "b-beta"), orphan = Modem(2, "no-such-batch"), fine = Modem(3, "b-beta");
  EXPECT_TRUE(modems_->Create(taken));
  EXPECT_TRUE(modems_->Create(orphan));
  EXPECT_FALSE(modems_->Create(fine));

  ASSERT_FALSE(modems_->CreateSearchIndexes());
  // The text is compared whole, so any change in index order or definition fails here.
  EXPECT_EQ(definition(), created);
  DbModemInfo byComment = Unset<DbModemInfo>();
  byComment.Comment = "modem";
  // Modems 1 and 3 are stored and 2 was refused, so a containment search on "modem" counts 2.
  EXPECT_EQ(modems_->CountLike(byComment, std::nullopt, false).first, 2);
  // Stations share the implementation; their own names are used.
  ASSERT_FALSE(stations_->DropSearchIndexes());
  EXPECT_EQ(Indexes("stations"), (std::set<std::string>{"stations_stationId", "stations_batchId"}));
  ASSERT_FALSE(stations_->CreateSearchIndexes());
  // Six indexes again, one per column of the stations table.
  EXPECT_EQ(Indexes("stations").size(), 6u);
}

TEST_P(DevicesTest, UpdateKeepsTimeAndPinAndAnswersAlikeForUnchangedRows) {
  AddModem(Modem(7, "b-acme", "pinCodeSingle", 4321));
  // Fields left at zero or empty are not written: time, PIN and mode keep their stored values.
  DbModemInfo change{.ModemId = 7, .BatchId = "b-beta", .Comment = "moved"};  // CreateTS 0, AccessCode 0
  ASSERT_FALSE(modems_->Update(change));
  // Update also rewrites the caller's zero time and PIN to UnsetInt.
  EXPECT_EQ(change.CreateTS, UnsetInt);
  EXPECT_EQ(change.AccessCode, UnsetInt);
  auto after = modems_->GetById("7").first[0];
  EXPECT_EQ(after.BatchId, "b-beta");
  EXPECT_EQ(after.Comment, "moved");
  EXPECT_EQ(after.CreateTS, 1007);
  EXPECT_EQ(after.AccessMode, "pinCodeSingle");  // an empty text is never written
  // Read from the table directly because no repository read returns the PIN.
  EXPECT_EQ(Db().Scalar("SELECT accessCode FROM modems WHERE modemId = 7"), "4321");

  // Writing the values the row holds already is still an update of one row, in both dialects.
  DbModemInfo same = after;
  EXPECT_FALSE(modems_->Update(same));
  DbModemInfo samePin{.ModemId = 7, .AccessCode = 4321};
  EXPECT_FALSE(modems_->Update(samePin));

  // A missing id has its own text; an unknown one, negative ids included, answers "<id> no such".
  DbModemInfo noId{.Comment = "x"};
  EXPECT_EQ(modems_->Update(noId), "id is empty");
  DbModemInfo ghost{.ModemId = 99, .Comment = "x"};
  EXPECT_EQ(modems_->Update(ghost), "99 no such");
  DbModemInfo negative{.ModemId = -12, .Comment = "x"};
  EXPECT_EQ(modems_->Update(negative), "-12 no such");
}

TEST_P(DevicesTest, ReadsByIdAndDeletesWithTheirRelationRows) {
  AddScopeWorld();
  // Unknown, non-numeric, zero and empty ids all give "id not exist" together with one zero-valued
  // row rather than an empty list.
  for (const std::string id : {"99", "abc", "0", ""}) {
    auto [rows, err] = modems_->GetById(id);
    EXPECT_EQ(err, "id not exist") << id;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ModemId, 0) << id;
  }
  // Deleting a missing id is not an error.
  EXPECT_FALSE(modems_->DeleteById(99));
  ASSERT_FALSE(modems_->DeleteById(3));
  EXPECT_EQ(modems_->GetById("3").second, "id not exist");
  auto ofThree = Unset<DbModemCompanyInfo>();
  ofThree.ModemId = 3;
  // Modem 3's two relation rows went with it; only 1:beta is left.
  EXPECT_EQ(modemCompany_->CountLike(ofThree, std::nullopt, false, true).first, 0);
  EXPECT_EQ(modemCompany_->CountLike(Unset<DbModemCompanyInfo>(), std::nullopt, false, true).first, 1);
}

TEST_P(DevicesTest, NoReadReturnsThePinCode) {
  AddModem(Modem(8, "b-acme", "pinCodeMulti", 4321));
  Link(8, "beta");
  auto all = Unset<DbModemInfo>();
  std::vector<nlohmann::ordered_json> reads;
  reads.emplace_back(modems_->GetById("8").first);
  // Keys{} is the empty optional, so the first pass reads unscoped and the second through both
  // keys.
  for (Keys keys : {Keys{}, Keys{List{"key-acme", "key-beta"}}}) {
    auto [plain, err] = modems_->GetLike(all, keys, "", 0, 10, false);
    ASSERT_FALSE(err) << *err;
    reads.emplace_back(plain);
    auto [joined, extErr] = modems_->GetLikeExt(all, keys, "", 0, 10, false);
    ASSERT_FALSE(extErr) << *extErr;
    reads.emplace_back(joined);
  }
  for (const auto& rows : reads) {
    ASSERT_FALSE(rows.empty());
    // Each read is serialized to JSON, and no row may carry an "accessCode" key at all, not even
    // with a zero value.
    for (const auto& row : rows) EXPECT_FALSE(row.contains("accessCode")) << row.dump();
  }
  // Stored all the same, and compared by the check.
  EXPECT_EQ(Db().Scalar("SELECT accessCode FROM modems WHERE modemId = 8"), "4321");
  // The check still compares against the stored 4321 and grants it.
  EXPECT_FALSE(modems_->AccessCodeCheck({.ModemId = 8, .AccessCode = 4321}));
}

TEST_P(DevicesTest, ScopeReachesDevicesThroughBatchesAndRelationsKeepingDuplicates) {
  AddScopeWorld();
  struct Case {
    Keys keys;
    Ids ids;  // sorted, once per route and relation row
  };
  // Acme reaches 1 by its batch and 3 by a relation row; beta reaches 2 by its batch and 1 and 3
  // by relation rows; root reaches 3 by its batch. Keys together add up: acme and beta give 1
  // twice, 2 once and 3 twice, while no keys or an empty list mean no scope.
  const std::vector<Case> cases = {
      {std::nullopt, {1, 2, 3}},
      {List{}, {1, 2, 3}},
      {List{"key-acme"}, {1, 3}},
      {List{"key-beta"}, {1, 2, 3}},
      {List{"key-root"}, {3}},
      {List{"key-acme", "key-beta"}, {1, 1, 2, 3, 3}},
      {List{"key-acme", "key-beta", "key-root"}, {1, 1, 2, 3, 3, 3}},
      {List{"nobody", "' OR '1'='1"}, {}},
  };
  auto all = Unset<DbModemInfo>();
  for (const auto& c : cases) {
    std::string label = testing::PrintToString(c.keys);
    auto [rows, err] = modems_->GetLike(all, c.keys, "modemId", 0, 10, false);
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(IdsOf(rows), c.ids) << label;
    auto [joined, extErr] = modems_->GetLikeExt(all, c.keys, "modemId", 0, 10, false);
    ASSERT_FALSE(extErr) << *extErr;
    EXPECT_EQ(IdsOf(joined), c.ids) << label;
    // ListLike returns bare ids, sorted here before comparing.
    auto [listed, listErr] = modems_->ListLike(all, c.keys, 0, 10, false);
    ASSERT_FALSE(listErr) << *listErr;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.ids) << label;
    EXPECT_EQ(modems_->CountLike(all, c.keys, false).first, static_cast<int64_t>(c.ids.size())) << label;
  }

  // Filters, order and page apply to the scope with its duplicates.
  Keys both = List{"key-acme", "key-beta"};
  // Descending over 1, 1, 2, 3, 3 the first page of 2 is 3, 3; ascending from offset 1 it is 1, 2.
  // Offset 5 and limit 0 give nothing.
  EXPECT_EQ(IdsOf(modems_->GetLike(all, both, "-modemId", 0, 2, false).first), (Ids{3, 3}));
  EXPECT_EQ(IdsOf(modems_->GetLike(all, both, "modemId", 1, 2, false).first), (Ids{1, 2}));
  EXPECT_TRUE(modems_->GetLike(all, both, "modemId", 5, 10, false).first.empty());
  EXPECT_TRUE(modems_->GetLike(all, both, "modemId", 0, 0, false).first.empty());
  auto oneOrTwo = Unset<DbModemInfo>();
  // Two comment terms and a batch. With AND only modem 2 (its comment and beta's batch) matches,
  // reached once. With OR modem 1's comment matches too, and modem 1 is reached twice.
  oneOrTwo.Comment = "modem+++1 modem+++2";
  oneOrTwo.BatchId = "b-beta";
  EXPECT_EQ(modems_->CountLike(oneOrTwo, both, false).first, 1);  // modem 2: comment and batch
  EXPECT_EQ(modems_->CountLike(oneOrTwo, both, true).first, 3);   // 1, 1 and 2
  EXPECT_EQ(modems_->ListLike(oneOrTwo, both, 0, 10, true).first.size(), 3u);
}

TEST_P(DevicesTest, JoinedSearchNamesTheContractsCompanyAndTheGrantingKey) {
  AddScopeWorld();
  auto one = Unset<DbModemInfo>();
  one.ModemId = 1;
  struct Case {
    Keys keys;
    List grantingKeys;
  };
  // One row per key that reaches modem 1. Unscoped it is one row with acme's key, as acme owns its
  // batch; beta reaches it only by a relation row.
  for (const auto& c : std::vector<Case>{{std::nullopt, {"key-acme"}},
                                         {List{"key-beta"}, {"key-beta"}},
                                         {List{"key-acme", "key-beta"}, {"key-acme", "key-beta"}}}) {
    auto [rows, err] = modems_->GetLikeExt(one, c.keys, "", 0, 10, false);
    ASSERT_FALSE(err) << *err;
    List keys;
    for (const auto& r : rows) {
      keys.push_back(r.CompanyApiKey);
      // Everything but the key comes from the batch, its contract and the contract's company, so
      // every row names acme whichever key reached it.
      DbModemExtInfo want{.ModemId = 1,
                          .BatchId = "b-acme",
                          .BatchComment = "batch b-acme",
                          .BatchDescription = "d",
                          .ContractId = "k-acme",
                          .ContractComment = "about k-acme",
                          .ContractNumber = "N-acme",
                          .CompanyId = "acme",
                          .CompanyFullName = "Acme Ltd",
                          .CompanyShortName = "Acme",
                          .CompanyApiKey = r.CompanyApiKey,
                          .Comment = "modem 1",
                          .CreateTS = 1001,
                          .AccessMode = "pinCodeSingle"};
      EXPECT_EQ(nlohmann::ordered_json(r), nlohmann::ordered_json(want));
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.grantingKeys) << testing::PrintToString(c.keys);
  }
}

TEST_P(DevicesTest, AccessCheckBindsIntegerIdsAndListsTheUnreachedOnce) {
  AddScopeWorld();
  struct Case {
    Keys ids, keys;
    List denied;  // sorted
  };
  // Denied ids come back once each and in integer form: "007" as "7", a repeated "2" once. Without
  // keys or ids nothing is checked and nothing is denied.
  const std::vector<Case> cases = {
      {List{"1", "2", "3", "99"}, List{"key-acme"}, {"2", "99"}},
      {List{"1", "2", "3"}, List{"key-beta"}, {}},  // 1 and 3 only through relation rows
      {List{"007", "3", "3", "-4"}, List{"key-root"}, {"-4", "7"}},
      {List{"2", "2"}, List{"key-acme"}, {"2"}},
      {List{"99"}, List{}, {}},
      {List{"99"}, std::nullopt, {}},
      {List{"x"}, std::nullopt, {}},  // nothing to check without keys
      {List{}, List{"key-acme"}, {}},
      {std::nullopt, List{"key-acme"}, {}},
  };
  for (const auto& c : cases) {
    auto [denied, err] = modems_->AccessApiKeyCheck(c.ids, c.keys);
    ASSERT_FALSE(err) << *err;
    std::sort(denied.begin(), denied.end());
    EXPECT_EQ(denied, c.denied) << testing::PrintToString(c.ids) << testing::PrintToString(c.keys);
  }
  // An id that is not a plain in-range integer, a leading space or a decimal point included, fails
  // the whole call with an empty list.
  for (const std::string bad : {"1x", "", " 1", "1.5", "99999999999999999999"}) {
    auto [denied, err] = modems_->AccessApiKeyCheck(List{"1", bad}, List{"key-acme"});
    EXPECT_TRUE(err) << "'" << bad << "'";
    EXPECT_TRUE(denied.empty()) << "'" << bad << "'";
  }
}

TEST_P(DevicesTest, PinCodeAccessFollowsTheModeTable) {
  struct Case {
    std::string mode;
    int64_t storedPin, givenPin;
    Error check, close;
    std::string modeAfterClose;
  };
  const Error granted = std::nullopt;
  // Case by case: multi grants any PIN; single grants and is closed by Close; the pinCode modes
  // need a matching non-zero PIN; closed refuses; an unknown mode, letter case included, fails
  // both calls and is left as it is.
  const std::vector<Case> cases = {
      {"multi", 0, 0, granted, granted, "multi"},
      {"multi", 5, 9, granted, granted, "multi"},
      {"single", 5, 0, granted, granted, "closed"},
      {"pinCodeMulti", 5, 5, granted, granted, "pinCodeMulti"},
      {"pinCodeMulti", 5, 6, "wrong pin code", granted, "pinCodeMulti"},
      {"pinCodeMulti", 0, 0, "wrong pin code", granted, "pinCodeMulti"},  // a stored 0 never matches
      {"pinCodeSingle", 5, 5, granted, granted, "closed"},
      {"pinCodeSingle", 5, 0, "wrong pin code", granted, "closed"},  // closing does not look at the PIN
      {"closed", 5, 5, "access by pin code closed", granted, "closed"},
      {"", 5, 5, "unknown accessMode", "unknown accessMode", ""},
      {"Single", 5, 5, "unknown accessMode", "unknown accessMode", "Single"},
  };
  int64_t id = 100;
  for (const auto& c : cases) {
    std::string label = c.mode + " " + std::to_string(c.storedPin) + "/" + std::to_string(c.givenPin);
    // ++id gives each case its own modem, from 101 on.
    AddModem(Modem(++id, "b-acme", c.mode, c.storedPin));
    DbModemAccess access{.ModemId = id, .AccessCode = c.givenPin};
    EXPECT_EQ(modems_->AccessCodeCheck(access), c.check) << label;
    EXPECT_EQ(ModeOf(id), c.mode) << label;  // a check never writes
    EXPECT_EQ(modems_->AccessCodeClose(access), c.close) << label;
    EXPECT_EQ(ModeOf(id), c.modeAfterClose) << label;
    // Once the device is closed, even the stored PIN is refused.
    if (c.modeAfterClose == "closed") {
      EXPECT_EQ(modems_->AccessCodeCheck({.ModemId = id, .AccessCode = c.storedPin}),
                "access by pin code closed")
          << label;
      EXPECT_FALSE(modems_->AccessCodeClose(access)) << label;  // closing a closed device changes nothing
    }
  }
}

TEST_P(DevicesTest, PinCodeAccessTakesTheIdOnlyAsAJsonNumberTruncated) {
  AddModem(Modem(17, "b-acme", "single"));
  // NaN reaches the repository only from a caller's code, never from a JSON text.
  for (const nlohmann::json& id :
       {nlohmann::json("17"), nlohmann::json(), nlohmann::json(true), nlohmann::json::array({17}),
        nlohmann::json::object({{"id", 17}}), nlohmann::json(std::nan(""))}) {
    EXPECT_EQ(modems_->AccessCodeCheck({.ModemId = id}), "wrong id type") << id.dump();
    EXPECT_EQ(modems_->AccessCodeClose({.ModemId = id}), "wrong id type") << id.dump();
  }
  EXPECT_EQ(ModeOf(17), "single");
  // Floats are truncated toward zero, so 17.9 reaches modem 17, as do the unsigned and signed 17.
  for (const nlohmann::json& id : {nlohmann::json(17.9), nlohmann::json(17u), nlohmann::json(17)})
    EXPECT_FALSE(modems_->AccessCodeCheck({.ModemId = id})) << id.dump();
  // Unknown devices fail with the driver's word, whatever the number.
  for (const nlohmann::json& id : {nlohmann::json(-0.9), nlohmann::json(18), nlohmann::json(1e300),
                                   nlohmann::json(-1e300), nlohmann::json(18446744073709551615u)}) {
    auto err = modems_->AccessCodeCheck({.ModemId = id});
    EXPECT_TRUE(err) << id.dump();
    EXPECT_NE(err, "wrong id type") << id.dump();
    EXPECT_TRUE(modems_->AccessCodeClose({.ModemId = id})) << id.dump();
  }
  // A close with 17.9 acts on modem 17 and closes its single mode.
  ASSERT_FALSE(modems_->AccessCodeClose({.ModemId = 17.9}));
  EXPECT_EQ(ModeOf(17), "closed");
}

TEST_P(DevicesTest, OfTwoOverlappingClosesOfASingleUseDeviceOnlyOneSucceeds) {
  for (const std::string mode : {"single", "pinCodeSingle"}) {
    int64_t id = mode == "single" ? 31 : 32;
    AddModem(Modem(id, "b-acme", mode, 5));
    // A transaction of our own holds the row (MySQL) or the write lock (SQLite), so that both closes
    // read the open mode and then wait at their closing statement.
    auto [holder, err] = Db().Raw().Acquire();
    ASSERT_FALSE(err) << *err;
    ASSERT_FALSE(holder->Begin());
    // A no-op update of the device's own row takes the lock inside the open transaction.
    ASSERT_FALSE(holder->Exec("UPDATE modems SET comment = comment WHERE modemId = ?", {id}).second);
    std::array<Error, 2> results;
    std::vector<std::thread> closes;
    // Each thread writes only its own slot of results, which are read after the joins.
    for (size_t i = 0; i < results.size(); ++i)
      closes.emplace_back(
          [this, &results, i, id] { results[i] = modems_->AccessCodeClose({.ModemId = id}); });
    if (Mysql()) {
      // Both are waiting once both closing statements show in the process list.
      std::string waiting;
      // Polls every 50 ms for up to 600 rounds, about 30 seconds, until two closing statements are
      // visible.
      for (int i = 0; i < 600 && waiting != "2"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waiting = Db().Scalar(
            "SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() AND "
            "info LIKE 'UPDATE modems SET accessMode%'");
      }
      EXPECT_EQ(waiting, "2");
    } else {
      // SQLite shows no waiting writer; its busy timeout (5 s) outlasts this pause.
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // Rolling back frees the lock, and the waiting closes then finish in turn.
    ASSERT_FALSE(holder->Rollback());
    for (auto& t : closes) t.join();
    int successes = 0;
    for (const auto& r : results) {
      if (!r)
        ++successes;
      else
        EXPECT_EQ(*r, std::to_string(id) + " no such") << mode;
    }
    EXPECT_EQ(successes, 1) << mode;
    EXPECT_EQ(ModeOf(id), "closed") << mode;
  }
}

TEST_P(DevicesTest, StationsAreTheSameRepositoryOverTheirOwnTables) {
  // Station 41 is acme's by its batch, and 42 is beta's but linked to acme, so key-acme reaches
  // both.
  DbStationInfo s{.StationId = 41, .BatchId = "b-acme", .AccessMode = "single", .AccessCode = 9};
  ASSERT_FALSE(stations_->Create(s));
  DbStationInfo other{.StationId = 42, .BatchId = "b-beta"};
  ASSERT_FALSE(stations_->Create(other));
  ASSERT_FALSE(stationCompany_->Create({.StationId = 42, .CompanyId = "acme"}));
  // Stations live in their own tables, so no modem was stored.
  EXPECT_EQ(modems_->CountLike(Unset<DbModemInfo>(), std::nullopt, false).first, 0);

  auto all = Unset<DbStationInfo>();
  Keys acme = List{"key-acme"};
  EXPECT_EQ(IdsOf(stations_->GetLike(all, acme, "", 0, 10, false).first), (Ids{41, 42}));
  auto [joined, err] = stations_->GetLikeExt(all, acme, "stationId", 0, 10, false);
  ASSERT_FALSE(err) << *err;
  ASSERT_EQ(joined.size(), 2u);
  // The joined row of 42 names its contract's company, beta, with the key that reached it, acme's.
  EXPECT_EQ(joined[1].CompanyId + " " + joined[1].CompanyApiKey, "beta key-acme");
  // Station 41 was stored with PIN 9, but reads give 0.
  EXPECT_EQ(joined[0].AccessCode, 0);
  EXPECT_EQ(stations_->AccessApiKeyCheck(List{"41", "42", "43"}, acme).first, List{"43"});
  auto listed = stations_->ListLike(all, acme, 0, 10, false).first;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Ids{41, 42}));

  // Station 41's mode is single, so a close without a PIN closes it.
  EXPECT_FALSE(stations_->AccessCodeClose({.StationId = 41}));
  EXPECT_EQ(stations_->AccessCodeCheck({.StationId = 41}), "access by pin code closed");
  EXPECT_EQ(stations_->AccessCodeCheck({.StationId = "41"}), "wrong id type");
  DbStationInfo ghost{.StationId = 43, .Comment = "x"};
  EXPECT_EQ(stations_->Update(ghost), "43 no such");
  ASSERT_FALSE(stations_->DeleteById(42));
  // Deleting 42 took its relation row with it.
  EXPECT_EQ(stationCompany_->CountLike(Unset<DbStationCompanyInfo>(), std::nullopt, false, false).first, 0);
}

TEST_P(DevicesTest, TablesAreMadeOnEveryConstructionAndNeverRebuilt) {
  AddScopeWorld();
  // Expected index names: one per column, named table_column.
  auto indexes = [](const std::string& table, const List& columns) {
    std::set<std::string> out;
    for (const auto& c : columns) out.insert(table + "_" + c);
    return out;
  };
  const List columns = {"modemId", "batchId", "comment", "createTS", "accessMode", "accessCode"};
  EXPECT_EQ(Indexes("modems"), indexes("modems", columns));
  EXPECT_EQ(Indexes("stations"),
            indexes("stations", {"stationId", "batchId", "comment", "createTS", "accessMode", "accessCode"}));
  // Again on the same database: the index statements that now fail are passed over.
  auto again = Mysql() ? dbMysql::NewDbMysqlModem(Env()) : dbSqlite::NewDbSqliteModem(Env());
  // Every version answers without error, and indexes and rows are unchanged afterwards.
  for (int64_t version : {1, 2, 3, 4}) EXPECT_FALSE(again->UpdateScheme(version));
  EXPECT_EQ(Indexes("modems"), indexes("modems", columns));
  EXPECT_EQ(again->CountLike(Unset<DbModemInfo>(), std::nullopt, false).first, 3);
  // The relation rows are untouched as well.
  EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM " + Dialect().modemCompany), "3");
  EXPECT_FALSE(again->Close());
}

}  // namespace
}  // namespace repotest
