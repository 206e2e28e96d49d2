// The sessions and logs repositories on both dialects: the refresh-token life cycle and what
// Check answers, closing and cleaning sessions, the one search that stops at a bad row, the
// joined searches with their paging and contact rules, logs that go away with either user, and
// the schema of both tables with their upgrades.
#include <tuple>

#include "repoTest.h"

namespace repotest {
namespace {

using Checked = std::pair<Error, int64_t>;

// The exact failure texts Check returns; ExpectChecks compares them verbatim, so any change in the
// repository's wording fails every case that uses them.
const std::string kClosed = "failed check: session closed";
const std::string kPrevious = "failed check: previous refresh token";
const std::string kOld = "failed check: old or non-existent refresh token";

// Each test starts from a root company "default", three users (ann with full contacts, bob with
// only a first name, and anon_ with a generated id) and fresh sessions and logs repositories.
class SessionsLogsTest : public RepoTest {
 protected:
  void SetUp() override {
    RepoTest::SetUp();
    // A skipped base set-up leaves no usable database, so nothing below may run.
    if (IsSkipped()) return;
    // Users are copied only after the company they fall back to exists.
    DbCompanyInfo root{.CompanyId = "default"};
    ASSERT_FALSE(Companies()->Create(root));
    users_ = Users();
    contracts_ = Contracts();  // the users' MySQL delete trigger updates it
    DbUserInfo ann{.UserId = "ann", .Email = "ann@x", .Phone = "+100", .FirstName = "Ann", .LastName = "Lee"};
    DbUserInfo bob{.UserId = "bob", .FirstName = "Bob"};  // keeps its id as e-mail and phone
    ASSERT_FALSE(users_->Copy(ann));
    ASSERT_FALSE(users_->Copy(bob));
    ASSERT_FALSE(users_->Copy(anon_));  // a 36-character id, no e-mail, no phone
    // The sessions and logs repositories are built after the users, so every session and log the
    // tests open refers to an existing user; the logs refuse unknown users.
    sessions_ = Mysql() ? dbMysql::NewDbMysqlSessions(Env()) : dbSqlite::NewDbSqliteSessions(Env());
    logs_ = Mysql() ? dbMysql::NewDbMysqlLogs(Env()) : dbSqlite::NewDbSqliteLogs(Env());
  }

  // A second repository over the same tables; SchemaAndUpgrades uses it to show that constructing
  // one again keeps the stored rows.
  std::shared_ptr<IDbSessions> Sessions() {
    return Mysql() ? dbMysql::NewDbMysqlSessions(Env()) : dbSqlite::NewDbSqliteSessions(Env());
  }

  // EXPECT rather than ASSERT lets a test go on after a failed insert; the returned copy carries
  // what Create filled in, above all the generated session id.
  DbSessionInfo Open(const std::string& user, const std::string& hash, const std::string& address = "") {
    DbSessionInfo s{.UserId = user, .RtHash = hash, .Address = address, .Closed = false};
    EXPECT_FALSE(sessions_->Create(s)) << user << " " << hash;
    return s;
  }

  // Every session, ordered by address, AND-joined filter, at most 100 rows; the tests stay well
  // below that.
  std::vector<DbSessionInfo> AllSessions() {
    auto [rows, err] = sessions_->GetLike(Unset<DbSessionInfo>(), "address", 0, 100, false);
    EXPECT_FALSE(err) << err.value_or("");
    return rows;
  }

  // Looks the id up in the full listing, so it also sees rows a filter might skip; a missing id is
  // a test failure and yields an empty record.
  DbSessionInfo Stored(const std::string& sessionId) {
    for (const auto& s : AllSessions())
      if (s.SessionId == sessionId) return s;
    ADD_FAILURE() << "no session " << sessionId;
    return {};
  }

  // A session whose Closed flag came back unset counts as open.
  std::set<std::string> ClosedIds() {
    std::set<std::string> ids;
    for (const auto& s : AllSessions())
      if (s.Closed.value_or(false)) ids.insert(s.SessionId);
    return ids;
  }

  // Each hash with the answer Check should give for it.
  void ExpectChecks(const std::vector<std::tuple<std::string, Error, int64_t>>& cases) {
    // Check answers an (error, timestamp) pair; comparing it whole also checks the timestamp on
    // success, which must be 0.
    for (const auto& [hash, err, ts] : cases)
      EXPECT_EQ(sessions_->Check({.RtHash = hash}), (Checked{err, ts})) << "hash " << hash;
  }

  // CreateTS is given by the caller so the tests can order and clean by it.
  DbLogInfo Log(const std::string& from, const std::string& to, int64_t createTS,
                const std::string& action = "") {
    DbLogInfo l{.UserIdFrom = from, .UserIdTo = to, .CreateTS = createTS, .Action = action};
    EXPECT_FALSE(logs_->Create(l)) << from << " -> " << to;
    return l;
  }

  // Only the ids, in the order the repository returned them, so paging and ordering can be
  // compared as lists.
  std::vector<std::string> LogIds(const DbLogInfo& filter, const std::string& order, int64_t offset,
                                  int64_t limit) {
    auto [rows, err] = logs_->GetLike(filter, order, offset, limit, false);
    EXPECT_FALSE(err) << err.value_or("");
    std::vector<std::string> ids;
    for (const auto& l : rows) ids.push_back(l.LogId);
    return ids;
  }

  std::unique_ptr<dbHelper::TableRepo<DbContractInfo>> contracts_;
  std::shared_ptr<IDbUsers> users_;
  // Starts empty; the Copy in SetUp fills its id, which the tests then use as the user without
  // e-mail or phone.
  DbUserInfo anon_{};
  std::shared_ptr<IDbSessions> sessions_;
  std::shared_ptr<IDbLogs> logs_;
};
// Instantiates every test of this fixture once for SQLite and once for MySQL.
REPO_TEST_ON_BOTH_DIALECTS(SessionsLogsTest);

TEST_P(SessionsLogsTest, RefreshTokenLifeCycle) {
  int64_t before = dbHelper::NowTS();
  // The chosen id and the two times are given only to show that Create replaces them.
  DbSessionInfo s{.SessionId = "chosen",
                  .UserId = "ann",
                  .RtHash = "h1",
                  .Address = "10.0.0.1",
                  .UserAgent = "curl/8",
                  .AuthMethod = "password",
                  .CreateTS = 5,
                  .RefreshTS = 6,
                  .Closed = false};
  ASSERT_FALSE(sessions_->Create(s));
  int64_t after = dbHelper::NowTS();
  // Create wrote a fresh 36-character id back into s.
  EXPECT_NE(s.SessionId, "chosen");
  EXPECT_EQ(s.SessionId.size(), 36u);
  EXPECT_GE(s.CreateTS, before);
  EXPECT_LE(s.CreateTS, after);
  EXPECT_EQ(s.RefreshTS, s.CreateTS);
  // The stored row matches the record Create filled, field by field, as JSON.
  EXPECT_EQ(nlohmann::ordered_json(Stored(s.SessionId)), nlohmann::ordered_json(s));
  ExpectChecks({{"h1", std::nullopt, 0}, {"never", kOld, 0}});

  // Rotation stamps the refresh time, which Check hands back for the previous token.
  Db().Exec("UPDATE sessions SET createTS = 7, refreshTS = 8");
  // before and after bracket the rotation so the new refresh time can be checked against the
  // clock.
  before = dbHelper::NowTS();
  // Update finds the session by its current hash "h1", makes it the previous hash and sets "h2" as
  // current.
  ASSERT_FALSE(sessions_->Update({.RtHash = "h2"}, "h1"));
  after = dbHelper::NowTS();
  auto rotated = Stored(s.SessionId);
  EXPECT_EQ(rotated.RtHash, "h2");
  EXPECT_EQ(rotated.RtHashPrev, "h1");
  // The creation time set by the Exec above survives the rotation; only refreshTS is restamped.
  EXPECT_EQ(rotated.CreateTS, 7);
  EXPECT_GE(rotated.RefreshTS, before);
  EXPECT_LE(rotated.RefreshTS, after);
  // A previous token is reported together with the session's refresh time, here the one the
  // rotation wrote.
  ExpectChecks({{"h2", std::nullopt, 0}, {"h1", kPrevious, rotated.RefreshTS}});

  // A second rotation forgets the first token; an unknown previous hash changes nothing.
  Db().Exec("UPDATE sessions SET refreshTS = 50");
  ASSERT_FALSE(sessions_->Update({.RtHash = "h3"}, "h2"));
  // refreshTS was forced to 50 just before, so a value at or above before proves this rotation
  // restamped it.
  int64_t refreshed = Stored(s.SessionId).RefreshTS;
  EXPECT_GE(refreshed, before);
  // No session holds "unknown" as current hash: no error, and no row changes, which is why "h9" is
  // unknown below.
  ASSERT_FALSE(sessions_->Update({.RtHash = "h9"}, "unknown"));
  ExpectChecks({{"h3", std::nullopt, 0}, {"h2", kPrevious, refreshed}, {"h1", kOld, 0}, {"h9", kOld, 0}});

  // Closed: the current token says so, the previous one is still recognised, and a rotation of
  // the closed session keeps it closed.
  ASSERT_FALSE(sessions_->CloseSession({.SessionId = s.SessionId}));
  // Only the current hash reports the closing; the previous one still answers with its refresh
  // time.
  ExpectChecks({{"h3", kClosed, 0}, {"h2", kPrevious, refreshed}});
  // Rotating a closed session succeeds and keeps it closed, so the new hash reports kClosed.
  ASSERT_FALSE(sessions_->Update({.RtHash = "h4"}, "h3"));
  refreshed = Stored(s.SessionId).RefreshTS;
  ExpectChecks({{"h4", kClosed, 0}, {"h3", kPrevious, refreshed}, {"h2", kOld, 0}});
}

TEST_P(SessionsLogsTest, AHashHeldByTwoSessionsIsNeitherCurrentNorPrevious) {
  Open("ann", "shared");
  Open("bob", "shared");
  // A hash that is current in more than one session is treated as unknown.
  ExpectChecks({{"shared", kOld, 0}});

  // The same user and hash again: MySQL refuses it, SQLite replaces the older session.
  DbSessionInfo again{.UserId = "ann", .RtHash = "shared", .Closed = false};
  // Only MySQL returns an error for the repeated user and hash; either way the count below stays
  // at two.
  EXPECT_EQ(sessions_->Create(again).has_value(), Mysql());
  EXPECT_EQ(sessions_->CountLike(Unset<DbSessionInfo>(), false),
            (std::pair<int64_t, Error>{2, std::nullopt}));

  // One rotation moves both: the new hash is current twice, the old one previous twice.
  ASSERT_FALSE(sessions_->Update({.RtHash = "next"}, "shared"));
  for (const auto& s : AllSessions()) EXPECT_EQ(s.RtHashPrev, "shared") << s.UserId;
  // "next" is current twice and "shared" previous twice; both are ambiguous and answer kOld.
  ExpectChecks({{"next", kOld, 0}, {"shared", kOld, 0}});

  // Sessions holding a hash as current count against the one holding it as previous.
  DbSessionInfo third{.UserId = anon_.UserId, .RtHash = "own", .RtHashPrev = "next", .Closed = false};
  ASSERT_FALSE(sessions_->Create(third));
  ExpectChecks({{"own", std::nullopt, 0}, {"next", kOld, 0}});
}

TEST_P(SessionsLogsTest, CloseSessionUsesTheFirstNonEmptyOfIdUserAndHash) {
  auto a1 = Open("ann", "ha1", "a1");
  auto a2 = Open("ann", "ha2", "a2");
  auto b1 = Open("bob", "hb1", "b1");
  struct Case {
    DbSessionInfo selector;
    Error err;
    std::set<std::string> closed;
  };
  // Cases in order: an empty selector is refused; the id wins over user and hash; the user wins
  // over the hash; the hash alone closes b1; an unknown id closes nothing, even with a user given.
  std::vector<Case> cases = {
      {{}, "too few arguments", {}},
      {{.SessionId = a1.SessionId, .UserId = "bob", .RtHash = "hb1"}, std::nullopt, {a1.SessionId}},
      {{.UserId = "ann", .RtHash = "hb1"}, std::nullopt, {a1.SessionId, a2.SessionId}},
      {{.RtHash = "hb1"}, std::nullopt, {b1.SessionId}},
      {{.SessionId = "none", .UserId = "ann"}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // Reopens every session so each case's closed set shows only what that case closed.
    Db().Exec("UPDATE sessions SET closed = FALSE");
    EXPECT_EQ(sessions_->CloseSession(c.selector), c.err) << nlohmann::ordered_json(c.selector);
    EXPECT_EQ(ClosedIds(), c.closed) << nlohmann::ordered_json(c.selector);
  }

  // The closed flag filters like any other field; with it, the OR flag joins the fields.
  ASSERT_FALSE(sessions_->CloseSession({.UserId = "ann"}));
  auto closedOrBob = Unset<DbSessionInfo>();
  closedOrBob.Closed = true;
  EXPECT_EQ(sessions_->CountLike(closedOrBob, false).first, 2);
  closedOrBob.UserId = "bob";
  EXPECT_EQ(sessions_->CountLike(closedOrBob, true).first, 3);
  EXPECT_EQ(sessions_->CountLike(closedOrBob, false).first, 0);
}

TEST_P(SessionsLogsTest, CleanDeletesBySearchFragments) {
  auto a1 = Open("ann", "ha1");
  auto a2 = Open("ann", "ha2");
  auto b1 = Open("bob", "hb1");
  // Gives the three sessions refresh times 100, 300 and 200 so Clean's bound can split them.
  for (const auto& [id, ts] : std::vector<std::pair<std::string, int64_t>>{
           {a1.SessionId, 100}, {a2.SessionId, 300}, {b1.SessionId, 200}})
    Db().Exec("UPDATE sessions SET refreshTS = ? WHERE sessionId = ?", {ts, id});

  // An all-unset filter is refused and deletes nothing.
  EXPECT_EQ(sessions_->Clean(Unset<DbSessionInfo>()), "empty filter");
  EXPECT_EQ(sessions_->CountLike(Unset<DbSessionInfo>(), false).first, 3);

  auto upTo200 = Unset<DbSessionInfo>();
  upTo200.RefreshTS = -200;  // refreshed at or before second 200
  // Deletes a1 (100) and b1 (200), leaving only a2 (300).
  ASSERT_FALSE(sessions_->Clean(upTo200));
  auto left = AllSessions();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].SessionId, a2.SessionId);

  Open("bob", "hb2");
  auto ofAnn = Unset<DbSessionInfo>();
  ofAnn.UserId = "nn";  // containment, not equality
  // "nn" is contained in "ann" but not in "bob", so a2 goes and the new bob session stays.
  ASSERT_FALSE(sessions_->Clean(ofAnn));
  left = AllSessions();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].UserId, "bob");
}

// A row that cannot be decoded ends GetLike with the rows before it; Check reports it; the joined
// search keeps it as far as it was read.
TEST_P(SessionsLogsTest, AnUndecodableRowStopsOnlyGetLike) {
  Open("ann", "h1", "a1");
  auto bad = Open("bob", "h2", "a2");
  Open("ann", "h3", "a3");
  // MySQL keeps its types, so the column has to admit a NULL; SQLite stores text in it as it is.
  if (Mysql()) Db().Exec("ALTER TABLE sessions MODIFY createTS BIGINT NULL");
  // The text "soon" in an integer column (SQLite) or a NULL (MySQL) cannot be decoded into
  // CreateTS.
  Db().Exec("UPDATE sessions SET createTS = ? WHERE sessionId = ?",
            {Mysql() ? sqldb::Value(nullptr) : sqldb::Value("soon"), bad.SessionId});

  // Ordered by address, a1 decodes, the bad a2 stops the listing with an error, and a3 is never
  // returned.
  auto [rows, err] = sessions_->GetLike(Unset<DbSessionInfo>(), "address", 0, 10, false);
  ASSERT_TRUE(err);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Address, "a1");

  // Checking the bad session's own hash hits the same decoding error and a zero timestamp.
  auto [checked, ts] = sessions_->Check({.RtHash = "h2"});
  EXPECT_EQ(checked, err);
  EXPECT_EQ(ts, 0);
  // A session after the bad row in address order still checks normally.
  ExpectChecks({{"h3", std::nullopt, 0}});

  // The joined search returns all three rows without an error; ext[1] is the bad row, its readable
  // fields still set.
  auto [ext, extErr] = sessions_->GetLikeExt(Unset<DbSessionInfo>(), "address", 0, 10, false);
  EXPECT_FALSE(extErr) << extErr.value_or("");
  ASSERT_EQ(ext.size(), 3u);
  EXPECT_EQ(ext[1].SessionId, bad.SessionId);
  EXPECT_EQ(ext[1].RtHash, "h2");
}

// The joined searches cut their page before the joins, keep its order, and fill the users'
// contacts: sessions blank the placeholders an account without e-mail or phone stores, logs
// return them as stored.
TEST_P(SessionsLogsTest, JoinedSearchesPageAndFillTheUsers) {
  std::vector<std::string> sessionIds;
  const std::vector<std::string> owners = {"ann", "bob", anon_.UserId, "ann", "bob"};
  for (size_t i = 0; i < owners.size(); ++i) {
    auto s = Open(owners[i], "h" + std::to_string(i), "net-" + std::to_string(i));
    // Creation times 100 to 104 follow the insertion order, so the expected page can be worked out
    // from the indexes.
    Db().Exec("UPDATE sessions SET createTS = ? WHERE sessionId = ?", {int64_t(100 + i), s.SessionId});
    sessionIds.push_back(s.SessionId);
  }
  // An address without "net", outside the filter, to show the page is cut from matching rows only.
  Open("ann", "elsewhere", "vpn");

  auto onNet = Unset<DbSessionInfo>();
  onNet.Address = "net";
  // Descending createTS gives 104, 103, 102, 101, 100; offset 1 skips 104 and limit 3 keeps 103,
  // 102, 101, i.e. sessionIds 3, 2 and 1, owned by ann, anon_ and bob.
  auto [page, err] = sessions_->GetLikeExt(onNet, "-createTS", 1, 3, false);
  ASSERT_FALSE(err) << *err;
  ASSERT_EQ(page.size(), 3u);
  struct Want {
    std::string sessionId, email, phone, firstName;
  };
  std::vector<Want> want = {{sessionIds[3], "ann@x", "+100", "Ann"},
                            {sessionIds[2], "", "", ""},
                            {sessionIds[1], "bob", "", "Bob"}};  // ids of 32 characters or fewer stay
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(page[i].SessionId, want[i].sessionId) << i;
    EXPECT_EQ(page[i].Email, want[i].email) << i;
    EXPECT_EQ(page[i].Phone, want[i].phone) << i;
    EXPECT_EQ(page[i].FirstName, want[i].firstName) << i;
    // 103 minus the position matches the descending page worked out above.
    EXPECT_EQ(page[i].CreateTS, 103 - static_cast<int64_t>(i)) << i;
  }
  EXPECT_EQ(page[0].LastName, "Lee");
  // The plain search with the same filter, order and window returns the same ids in the same
  // order.
  auto [plain, plainErr] = sessions_->GetLike(onNet, "-createTS", 1, 3, false);
  ASSERT_FALSE(plainErr);
  ASSERT_EQ(plain.size(), 3u);
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].SessionId, page[i].SessionId);

  // Logs: both users of each row, in the To and From fields, contacts as stored.
  std::vector<std::string> logIds;
  const std::vector<std::pair<std::string, std::string>> parties = {
      {"ann", "bob"}, {"bob", anon_.UserId}, {anon_.UserId, "ann"}, {"ann", "ann"}};
  // Logs at createTS 1000 to 1003 with actions act-0 to act-3, so ascending order is insertion
  // order.
  for (size_t i = 0; i < parties.size(); ++i)
    logIds.push_back(Log(parties[i].first, parties[i].second, 1000 + i, "act-" + std::to_string(i)).LogId);
  // Its action has no "act", so it falls outside every search below.
  Log("bob", "bob", 2000, "other");

  auto acts = Unset<DbLogInfo>();
  acts.Action = "act";
  // Ascending, offset 1, limit 2 gives logs 1 (bob to anon_) and 2 (anon_ to ann).
  auto [logPage, logErr] = logs_->GetLikeExt(acts, "createTS", 1, 2, false);
  ASSERT_FALSE(logErr) << *logErr;
  ASSERT_EQ(logPage.size(), 2u);
  const auto& l1 = logPage[0];
  EXPECT_EQ(l1.LogId, logIds[1]);
  EXPECT_EQ(l1.UserIdFrom, "bob");
  EXPECT_EQ(l1.FirstNameFrom, "Bob");
  // Unlike the sessions' join, logs keep the placeholder: bob's phone comes back as his id.
  EXPECT_EQ(l1.PhoneFrom, "bob");
  EXPECT_EQ(l1.EmailTo, anon_.UserId);
  EXPECT_EQ(l1.PhoneTo, anon_.UserId);
  EXPECT_EQ(l1.CreateTS, 1001);
  EXPECT_EQ(l1.Action, "act-1");
  const auto& l2 = logPage[1];
  EXPECT_EQ(l2.LogId, logIds[2]);
  EXPECT_EQ(l2.EmailFrom, anon_.UserId);
  EXPECT_EQ(l2.EmailTo, "ann@x");
  EXPECT_EQ(l2.PhoneTo, "+100");
  EXPECT_EQ(l2.LastNameTo, "Lee");

  // Descending from the top: the logs at 1003 and 1002.
  EXPECT_EQ(LogIds(acts, "-createTS", 0, 2), (std::vector<std::string>{logIds[3], logIds[2]}));
  // A limit of 0 returns no rows.
  EXPECT_TRUE(LogIds(acts, "createTS", 0, 0).empty());
  // Offset 4 is past the four matching logs.
  EXPECT_TRUE(LogIds(acts, "createTS", 4, 10).empty());
  EXPECT_EQ(logs_->CountLike(acts, false), (std::pair<int64_t, Error>{4, std::nullopt}));
}

TEST_P(SessionsLogsTest, LogsCreateUpdateAndDelete) {
  int64_t before = dbHelper::NowTS();
  // No id and no CreateTS: Create generates the id and stamps the current time.
  DbLogInfo fresh{.UserIdFrom = "ann", .UserIdTo = "bob", .Action = "login", .Status = "ok", .Data = "{}"};
  ASSERT_FALSE(logs_->Create(fresh));
  EXPECT_EQ(fresh.LogId.size(), 36u);
  EXPECT_GE(fresh.CreateTS, before);
  EXPECT_LE(fresh.CreateTS, dbHelper::NowTS());

  DbLogInfo given{.LogId = "log-1",
                  .UserIdFrom = "bob",
                  .UserIdTo = "bob",
                  .CreateTS = 1000,
                  .Action = "edit",
                  .Status = "ok",
                  .Data = "before"};
  // An id and a time given by the caller are kept as they are.
  ASSERT_FALSE(logs_->Create(given));
  EXPECT_EQ(given.LogId, "log-1");
  EXPECT_EQ(given.CreateTS, 1000);
  DbLogInfo duplicate{.LogId = "log-1", .UserIdFrom = "ann", .UserIdTo = "ann"};
  // A second log with the same id is refused.
  EXPECT_TRUE(logs_->Create(duplicate));
  DbLogInfo stranger{.UserIdFrom = "ann", .UserIdTo = "nobody"};
  EXPECT_TRUE(logs_->Create(stranger));   // the foreign key
  EXPECT_EQ(stranger.LogId.size(), 36u);  // filled even though the insert failed
  // Only fresh and given were stored; the duplicate and the stranger added nothing.
  EXPECT_EQ(logs_->CountLike(Unset<DbLogInfo>(), false).first, 2);

  // CreateTS 0 keeps the stored time and leaves the unset marker; empty texts change nothing.
  DbLogInfo change{.LogId = "log-1", .CreateTS = 0, .Status = "failed", .Data = "after"};
  ASSERT_FALSE(logs_->Update(change));
  // Update writes the unset marker back into the record it was given in place of the 0.
  EXPECT_EQ(change.CreateTS, UnsetInt);
  auto byId = Unset<DbLogInfo>();
  byId.LogId = "log-1";
  auto [rows, err] = logs_->GetLike(byId, "", 0, 10, false);
  ASSERT_FALSE(err);
  ASSERT_EQ(rows.size(), 1u);
  // Only status and data changed; the sender, receiver, action and the stored 1000 are unchanged.
  EXPECT_EQ(nlohmann::ordered_json(rows[0]), nlohmann::ordered_json(DbLogInfo{.LogId = "log-1",
                                                                              .UserIdFrom = "bob",
                                                                              .UserIdTo = "bob",
                                                                              .CreateTS = 1000,
                                                                              .Action = "edit",
                                                                              .Status = "failed",
                                                                              .Data = "after"}));

  DbLogInfo noId{.Status = "x"};
  // An empty id is refused before any statement runs.
  EXPECT_EQ(logs_->Update(noId), "id is empty");
  DbLogInfo ghost{.LogId = "ghost", .Status = "x"};
  // An update or delete that matches no row reports no error.
  EXPECT_FALSE(logs_->Update(ghost));
  EXPECT_FALSE(logs_->DeleteById("ghost"));
  ASSERT_FALSE(logs_->DeleteById("log-1"));
  // After deleting log-1, only the log made first remains.
  EXPECT_EQ(LogIds(Unset<DbLogInfo>(), "", 0, 10), (std::vector<std::string>{fresh.LogId}));
}

TEST_P(SessionsLogsTest, LogsCleanAndTheDialectsFailedCount) {
  // Three logs between ann and bob at times 100, 200 and 300.
  for (int64_t ts : {100, 200, 300}) Log("ann", "bob", ts);
  EXPECT_EQ(logs_->Clean(Unset<DbLogInfo>()), "empty filter");
  auto upTo200 = Unset<DbLogInfo>();
  // A negative time bound means created at or before 200, so 100 and 200 go.
  upTo200.CreateTS = -200;
  ASSERT_FALSE(logs_->Clean(upTo200));
  auto left = logs_->GetLike(Unset<DbLogInfo>(), "", 0, 10, false).first;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].CreateTS, 300);

  // A filter the database rejects: only SQLite reports the failed count.
  auto blank = Unset<DbLogInfo>();
  blank.Action = "   ";
  auto [count, err] = logs_->CountLike(blank, false);
  EXPECT_EQ(count, 0);
  // The logs' count reports the rejection only on SQLite; MySQL answers 0 without an error.
  EXPECT_EQ(err.has_value(), !Mysql());
  auto blankSession = Unset<DbSessionInfo>();
  blankSession.Address = "   ";
  // The same blank filter on sessions answers 0 without an error on both dialects.
  EXPECT_EQ(sessions_->CountLike(blankSession, false), (std::pair<int64_t, Error>{0, std::nullopt}));
}

TEST_P(SessionsLogsTest, DeletingAUserTakesItsLogsEitherWayAndItsSessions) {
  auto annSelf = Log("ann", "ann", 1);
  Log("ann", "bob", 2);
  Log("bob", anon_.UserId, 3);
  auto anonSelf = Log(anon_.UserId, anon_.UserId, 4);
  Open("bob", "hb");
  auto annSession = Open("ann", "ha");

  // Deleting bob removes ann-to-bob and bob-to-anon_, leaving the self-logs of ann and anon_, and
  // bob's session.
  ASSERT_FALSE(users_->DeleteById("bob"));
  EXPECT_EQ(LogIds(Unset<DbLogInfo>(), "createTS", 0, 10),
            (std::vector<std::string>{annSelf.LogId, anonSelf.LogId}));
  auto left = AllSessions();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].SessionId, annSession.SessionId);
}

TEST_P(SessionsLogsTest, SchemaAndUpgrades) {
  // Index names are expected as the table name, an underscore and the column name.
  auto names = [](const std::string& table, const std::vector<std::string>& columns) {
    std::set<std::string> out;
    for (const auto& c : columns) out.insert(table + "_" + c);
    return out;
  };
  const std::vector<std::string> sessionColumns = {"sessionId", "userId",    "rtHash",     "rtHashPrev",
                                                   "address",   "userAgent", "authMethod", "createTS",
                                                   "refreshTS", "closed"};
  const std::vector<std::string> logColumns = {"logId",   "userIdFrom", "userIdTo", "createTS",
                                               "address", "userAgent",  "action",   "status"};  // no data
  EXPECT_EQ(Indexes("sessions"), names("sessions", sessionColumns));
  EXPECT_EQ(Indexes("logs"), names("logs", logColumns));
  // No triggers sit on the sessions table on either dialect.
  EXPECT_TRUE(Triggers("sessions").empty());

  Open("ann", "h1", "a1");
  Open("bob", "h2", "a2");
  Log("ann", "bob", 5);
  // Closes bob's session before the upgrades so the Check after the rebuild can show the flag was
  // kept.
  ASSERT_FALSE(sessions_->CloseSession({.UserId = "bob"}));
  auto before = AllSessions();
  auto logsBefore = LogIds(Unset<DbLogInfo>(), "", 0, 10);
  EXPECT_EQ(Sessions()->CountLike(Unset<DbSessionInfo>(), false).first,
            2);  // a second constructor keeps them

  // Every logs upgrade from 1 to 4 leaves the indexes and the rows as they were.
  for (int64_t version : {1, 2, 3, 4}) EXPECT_FALSE(logs_->UpdateScheme(version));
  EXPECT_EQ(Indexes("logs"), names("logs", logColumns));
  EXPECT_EQ(LogIds(Unset<DbLogInfo>(), "", 0, 10), logsBefore);

  // Versions 1 and 4 leave the sessions table and its index names alone; only version 3 rebuilds
  // it.
  for (int64_t version : {1, 4}) EXPECT_FALSE(sessions_->UpdateScheme(version));
  EXPECT_EQ(Indexes("sessions"), names("sessions", sessionColumns));
  ASSERT_FALSE(sessions_->UpdateScheme(3));
  // Rebuilt through sessions0, whose indexes came along; every row and the uniqueness rule kept.
  EXPECT_EQ(Indexes("sessions"), names("sessions0", sessionColumns));
  auto after = AllSessions();
  // Same number of rows, and each equal to its counterpart in address order.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(nlohmann::ordered_json(after[i]), nlohmann::ordered_json(before[i]));
  DbSessionInfo again{.UserId = "ann", .RtHash = "h1", .Closed = false};
  // The rebuilt table keeps the uniqueness of user and hash: MySQL refuses the repeat, SQLite
  // replaces the row, so the count stays at two.
  EXPECT_EQ(sessions_->Create(again).has_value(), Mysql());
  EXPECT_EQ(sessions_->CountLike(Unset<DbSessionInfo>(), false).first, 2);
  // Current and closed states survived the rebuild: h1 still checks, h2 still reports closed.
  ExpectChecks({{"h1", std::nullopt, 0}, {"h2", kClosed, 0}});
}

}  // namespace
}  // namespace repotest
