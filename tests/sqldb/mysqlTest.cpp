// What only the "mysql" driver does: data-source settings that change the server's behaviour,
// server types, connection failures, recovery from connections the server killed, and the prepared
// statements a connection keeps for Exec.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <thread>

#include "driverFixture.h"

namespace sqldbtest {
namespace {

class MysqlTest : public DriverTest {
 protected:
  int64_t ConnectionId(sqldb::DB& db) {
    auto [rows, err] = db.Query("SELECT CONNECTION_ID()");
    int64_t id = 0;
    EXPECT_EQ(err, std::nullopt);
    EXPECT_TRUE(rows.Next());
    EXPECT_EQ(rows.ScanAll(&id), std::nullopt);
    return id;
  }

  // KILL returns before the server has let the connection go; wait until it has.
  void Kill(int64_t id) {
    auto [n, err] = db_->Exec("KILL " + std::to_string(id));
    ASSERT_EQ(err, std::nullopt);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      auto [left, leftErr] =
          QueryOne<int64_t>("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?", {id});
      ASSERT_EQ(leftErr, std::nullopt);
      if (left == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "connection " << id << " still listed after KILL";
  }

  // A counter of the connection's session, such as the statements it prepared (Com_stmt_prepare).
  int64_t SessionStatus(sqldb::Conn& conn, const std::string& name) {
    auto [rows, err] = conn.Query("SHOW SESSION STATUS LIKE '" + name + "'");
    EXPECT_EQ(err, std::nullopt);
    std::string key;
    int64_t value = -1;
    EXPECT_TRUE(rows.Next()) << name;
    EXPECT_EQ(rows.ScanAll(&key, &value), std::nullopt);
    return value;
  }

  std::unique_ptr<sqldb::Conn> MustAcquire(sqldb::DB& db) {
    auto [conn, err] = db.Acquire();
    EXPECT_EQ(err, std::nullopt);
    return std::move(conn);
  }
};
INSTANTIATE_TEST_SUITE_P(Mysql, MysqlTest, ::testing::Values(std::string("mysql")), DriverName);

TEST_P(MysqlTest, DataSourceSettingsChangeTheServersAnswers) {
  MustExec("CREATE TABLE s (k INT PRIMARY KEY, v INT); INSERT INTO s VALUES (1, 5), (2, 5)");
  auto plain = OpenDb("");
  auto found = OpenDb("clientFoundRows=true");

  auto [refused, refusedErr] = plain->Exec("SELECT 1; SELECT 2");
  ASSERT_NE(refusedErr, std::nullopt);
  EXPECT_EQ(refusedErr->rfind("Error 1064 (42000): ", 0), 0u) << *refusedErr;

  // An update that changes nothing: changed rows by default, matched rows with clientFoundRows.
  EXPECT_EQ(plain->Exec("UPDATE s SET v = 5").first, 0);
  EXPECT_EQ(found->Exec("UPDATE s SET v = 5").first, 2);
  EXPECT_EQ(found->Exec("UPDATE s SET v = ? WHERE k = ?", {int64_t(5), int64_t(1)}).first, 1);
}

TEST_P(MysqlTest, ServerTypesDecodeOnBothProtocols) {
  struct Case {
    const char* expr;
    bool asInt;
    std::string want;  // the text read into a string, or the value read into int64
  };
  const std::vector<Case> cases = {
      {"DATEDIFF('2024-03-02', '2024-03-01') * 24 * 3600", true, "86400"},
      {"(SELECT SUM(x) FROM (SELECT 2 AS x UNION ALL SELECT 3) AS t)", true, "5"},
      {"CAST(12.50 AS DECIMAL(10,2))", false, "12.50"},
      {"CAST('2024-01-02 03:04:05' AS DATETIME)", false, "2024-01-02 03:04:05"},
      {"CAST('2024-01-02' AS DATE)", false, "2024-01-02"},
      {"CAST(18446744073709551615 AS UNSIGNED)", false, "18446744073709551615"},
      {"CAST(-5 AS SIGNED)", true, "-5"},
      {"CAST(7 AS UNSIGNED)", true, "7"},
      {"x'00ff'", false, std::string("\0\xff", 2)},
  };
  for (bool prepared : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.expr) + (prepared ? ", prepared" : ", text"));
      std::string query = std::string("SELECT ") + c.expr + " AS v";
      if (c.asInt) {
        auto [v, err] = prepared ? QueryOne<int64_t>(query + " FROM DUAL WHERE ? = 1", {int64_t(1)})
                                 : QueryOne<int64_t>(query);
        EXPECT_EQ(err, std::nullopt);
        EXPECT_EQ(std::to_string(v), c.want);
      } else {
        auto [v, err] = prepared ? QueryOne<std::string>(query + " FROM DUAL WHERE ? = 1", {int64_t(1)})
                                 : QueryOne<std::string>(query);
        EXPECT_EQ(err, std::nullopt);
        EXPECT_EQ(v, c.want);
      }
    }
  }
  // Values beyond int64 come as text, row by row.
  MustExec(
      "CREATE TABLE u (id INT PRIMARY KEY, v BIGINT UNSIGNED); INSERT INTO u VALUES (1, "
      "18446744073709551615), (2, 7)");
  auto [rows, rowsErr] = db_->Query("SELECT v FROM u WHERE id > ? ORDER BY id", {int64_t(0)});
  ASSERT_EQ(rowsErr, std::nullopt);
  std::vector<std::string> seen;
  for (std::string v; rows.Next() && !rows.ScanAll(&v);) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<std::string>{"18446744073709551615", "7"}));

  auto [tooBig, err] = QueryOne<int64_t>(
      "SELECT CAST(18446744073709551615 AS UNSIGNED) AS v FROM DUAL WHERE ? = 1", {int64_t(1)});
  EXPECT_EQ(err,
            "sql: Scan error on column index 0, name \"v\": converting driver.Value type string "
            "(\"18446744073709551615\") to a int64: value out of range");
}

TEST_P(MysqlTest, ConnectionFailuresComeBackFromTheFirstUse) {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string freePort = std::to_string(ntohs(addr.sin_port));
  close(probe);  // nothing listens there now

  std::string prefix = *testsupport::MysqlDsnPrefix();
  struct Case {
    std::string dsn;
    std::string want;  // start of the error
  };
  const std::vector<Case> cases = {
      {"root:@tcp(127.0.0.1:" + freePort + ")/?timeout=2s", "Can't connect to server on '127.0.0.1'"},
      {prefix + "no_such_db_here", "Error 1049 (42000): Unknown database 'no_such_db_here'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsn);
    auto [db, openErr] = sqldb::Open("mysql", c.dsn);
    ASSERT_EQ(openErr, std::nullopt);  // Open itself connects to nothing
    for (int attempt = 0; attempt < 2; ++attempt) {
      sqldb::Error err = attempt == 0 ? db->Ping() : db->Exec("SELECT 1").second;
      ASSERT_NE(err, std::nullopt);
      EXPECT_EQ(err->rfind(c.want, 0), 0u) << *err;
    }
  }
}

TEST_P(MysqlTest, ConnectsOverTheServersUnixSocket) {
  const char* sandbox = std::getenv("AUTH_TEST_SANDBOX_DIR");
  if (!sandbox || !*sandbox)
    GTEST_SKIP() << "AUTH_TEST_SANDBOX_DIR is not set: the sandbox's socket is unknown";
  auto [db, err] = sqldb::Open("mysql", "root:@unix(" + std::string(sandbox) + "/mysqld.sock)/");
  ASSERT_EQ(err, std::nullopt);
  auto [rows, queryErr] = db->Query("SELECT @@socket, @@character_set_client");
  ASSERT_EQ(queryErr, std::nullopt);
  ASSERT_TRUE(rows.Next());
  std::string socket, charset;
  ASSERT_EQ(rows.ScanAll(&socket, &charset), std::nullopt);
  EXPECT_EQ(socket, std::string(sandbox) + "/mysqld.sock");
  EXPECT_EQ(charset, "utf8mb4");
}

TEST_P(MysqlTest, PoolRecoversFromConnectionsTheServerKilled) {
  // Enough data that the server is still sending when the connection is killed.
  MustExec("CREATE TABLE k (n INT)");
  std::string values = "INSERT INTO k VALUES (0)";
  for (int n = 1; n < 20000; ++n) values += ", (" + std::to_string(n) + ")";
  MustExec(values);
  auto db = OpenDb("");
  db->SetMaxIdleConns(1);

  // Killed while pinned: the next statement fails, the connection is dropped, the pool goes on.
  {
    auto [conn, err] = db->Acquire();
    ASSERT_EQ(err, std::nullopt);
    auto [rows, idErr] = conn->Query("SELECT CONNECTION_ID()");
    int64_t id = 0;
    ASSERT_TRUE(rows.Next());
    ASSERT_EQ(rows.ScanAll(&id), std::nullopt);
    rows.Close();
    Kill(id);
    EXPECT_NE(conn->Exec("SELECT 1").second, std::nullopt);
    EXPECT_NE(conn->Exec("SELECT 1").second, std::nullopt);
  }
  EXPECT_EQ(db->Exec("SELECT 1").second, std::nullopt);

  // Killed while idle: the pool notices before using it.
  Kill(ConnectionId(*db));
  EXPECT_EQ(db->Exec("SELECT 1").second, std::nullopt);

  // Killed while streaming: the rows end with the failure.
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "text");
    int64_t id = ConnectionId(*db);
    auto [rows, err] = prepared ? db->Query("SELECT n, REPEAT('x', 2000) FROM k WHERE n >= ?", {int64_t(0)})
                                : db->Query("SELECT n, REPEAT('x', 2000) FROM k");
    ASSERT_EQ(err, std::nullopt);
    ASSERT_TRUE(rows.Next());
    Kill(id);
    int64_t read = 1;
    while (rows.Next()) ++read;
    EXPECT_NE(rows.Err(), std::nullopt);
    EXPECT_LT(read, 20000);
    EXPECT_EQ(db->Exec("SELECT 1").second, std::nullopt);
  }
}

template <class T>
std::optional<T> AsOptional(const sqldb::Value& v) {
  if (auto* p = std::get_if<T>(&v)) return *p;
  return std::nullopt;
}

// Exec prepares a text once per connection; every later run binds its own values, whatever the
// kinds, lengths and NULLs of the runs before.
TEST_P(MysqlTest, KeptStatementsRunWithEachCallsValues) {
  MustExec(
      "CREATE TABLE r (id INT PRIMARY KEY, i BIGINT, f DOUBLE, s LONGBLOB, a VARCHAR(40));"
      "CREATE PROCEDURE p(x INT) BEGIN SELECT x; SELECT x + 1; END");
  struct Case {
    sqldb::Value i, f, s, a;
    std::optional<std::string> wantA;  // a VARCHAR column stores any kind as text
  };
  const std::string longText = std::string(70000, 'x') + "end";
  const std::vector<Case> cases = {
      {int64_t(5), 1.5, std::string("short"), int64_t(42), "42"},
      {nullptr, nullptr, longText, 2.5, "2.5"},
      {std::numeric_limits<int64_t>::min(), -0.25, std::string(), std::string("text"), "text"},
      {int64_t(7), 1e300, nullptr, nullptr, std::nullopt},
      {int64_t(8), 0.1, std::string("nul\0in", 6), std::string(), ""},
      {nullptr, nullptr, std::string("ab"), int64_t(-1), "-1"},
      {int64_t(9), 3.0, longText + "!", std::string("a text longer than the ones before"),
       "a text longer than the ones before"},
  };
  auto conn = MustAcquire(*db_);
  ASSERT_TRUE(conn);
  const std::string insert = "INSERT INTO r (id, i, f, s, a) VALUES (?, ?, ?, ?, ?)";
  int64_t prepared = SessionStatus(*conn, "Com_stmt_prepare");
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    auto [n, err] = conn->Exec(insert, {int64_t(k), c.i, c.f, c.s, c.a});
    ASSERT_EQ(err, std::nullopt) << k;
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(SessionStatus(*conn, "Com_stmt_prepare") - prepared, 1);

  auto [rows, err] = conn->Query("SELECT i, f, s, a FROM r ORDER BY id");
  ASSERT_EQ(err, std::nullopt);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const Case& c = cases[k];
    ASSERT_TRUE(rows.Next()) << rows.Err().value_or("");
    std::optional<int64_t> i;
    std::optional<double> f;
    std::optional<std::string> s, a;
    ASSERT_EQ(rows.ScanAll(&i, &f, &s, &a), std::nullopt);
    EXPECT_EQ(i, AsOptional<int64_t>(c.i));
    EXPECT_EQ(f, AsOptional<double>(c.f));
    EXPECT_EQ(s, AsOptional<std::string>(c.s));
    EXPECT_EQ(a, c.wantA);
  }
  EXPECT_FALSE(rows.Next());

  // Counts of a kept statement: changed rows by default, matched rows with clientFoundRows.
  auto found = OpenDb("clientFoundRows=true");
  auto foundConn = MustAcquire(*found);
  ASSERT_TRUE(foundConn);
  struct Update {
    int64_t i, id, changed, matched;
  };
  for (const Update& u : std::vector<Update>{{5, 0, 0, 1}, {6, 0, 1, 1}, {6, 0, 0, 1}, {1, 99, 0, 0}}) {
    SCOPED_TRACE(u.i);
    const std::string update = "UPDATE r SET i = ? WHERE id = ?";
    EXPECT_EQ(conn->Exec(update, {u.i, u.id}), std::make_pair(u.changed, sqldb::Error()));
    EXPECT_EQ(foundConn->Exec(update, {u.i, u.id}), std::make_pair(u.matched, sqldb::Error()));
  }

  // Texts that answer with rows: the rows are dropped and the connection goes on.
  for (const char* text : {"SELECT id, s FROM r WHERE id >= ?", "CALL p(?)"}) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(text);
      EXPECT_EQ(conn->Exec(text, {int64_t(1)}), std::make_pair(int64_t(0), sqldb::Error()));
      EXPECT_EQ(conn->Exec("DELETE FROM r WHERE id = ?", {int64_t(100)}),
                std::make_pair(int64_t(0), sqldb::Error()));
    }
  }
  auto [count, countErr] = conn->Query("SELECT COUNT(*) FROM r WHERE id >= ?", {int64_t(0)});
  ASSERT_EQ(countErr, std::nullopt);
  int64_t n = 0;
  ASSERT_TRUE(count.Next());
  EXPECT_EQ(count.ScanAll(&n), std::nullopt);
  EXPECT_EQ(n, int64_t(cases.size()));
}

// A kept statement that the server refused, or whose table changed under it, gives what a statement
// prepared now would give: the same refusal, or the row stored in the table as it is now.
TEST_P(MysqlTest, KeptStatementsFollowRefusalsAndTableChanges) {
  MustExec("CREATE TABLE t (k INT PRIMARY KEY, v VARCHAR(20))");
  auto fresh = OpenDb("multiStatements=true");
  fresh->SetMaxIdleConns(0);  // every statement on a new connection, prepared anew
  auto conn = MustAcquire(*db_);
  ASSERT_TRUE(conn);
  const std::string insert = "INSERT INTO t (k, v) VALUES (?, ?)";
  struct Step {
    const char* change;  // run on another connection first
    sqldb::Args args;
    const char* want;  // the rows afterwards as "k=v,...", nullptr: refused
  };
  const std::vector<Step> steps = {
      {"", {int64_t(1), std::string("one")}, "1=one"},
      {"", {int64_t(1), std::string("again")}, nullptr},  // duplicate key
      {"", {int64_t(2), std::string("two")}, "1=one,2=two"},
      {"ALTER TABLE t ADD COLUMN extra INT NOT NULL DEFAULT 7",
       {int64_t(3), std::string("three")},
       "1=one,2=two,3=three"},
      {"ALTER TABLE t DROP COLUMN v", {int64_t(4), std::string("four")}, nullptr},
      {"ALTER TABLE t ADD COLUMN v TEXT", {int64_t(5), std::string("five")}, "1=-,2=-,3=-,5=five"},
      {"DROP TABLE t", {int64_t(6), std::string("six")}, nullptr},
      {"CREATE TABLE t (v VARCHAR(20), k INT PRIMARY KEY)", {int64_t(7), std::string("seven")}, "7=seven"},
      {"DROP TABLE t; CREATE TABLE t (w INT DEFAULT 0, k INT PRIMARY KEY, v VARCHAR(20))",
       {int64_t(8), std::string("eight")},
       "8=eight"},
      {"DROP TABLE t; CREATE TABLE t (k INT PRIMARY KEY, v INT)", {int64_t(9), std::string("nine")}, nullptr},
      {"", {int64_t(9), int64_t(9)}, "9=9"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.change) + " then " + std::to_string(std::get<int64_t>(step.args[0])));
    if (*step.change) MustExec(step.change);
    auto [n, err] = conn->Exec(insert, step.args);
    if (!step.want) {
      ASSERT_NE(err, std::nullopt);
      EXPECT_EQ(err, fresh->Exec(insert, step.args).second);
      continue;
    }
    ASSERT_EQ(err, std::nullopt);
    EXPECT_EQ(n, 1);
    auto [rows, rowsErr] = QueryOne<std::string>(
        "SELECT GROUP_CONCAT(k, '=', COALESCE(v, '-') ORDER BY k) FROM t WHERE k > ?", {int64_t(0)});
    EXPECT_EQ(rowsErr, std::nullopt);
    EXPECT_EQ(rows, step.want);
  }
  // A refusal of the values keeps the statement: rows refused one after another prepare nothing.
  int64_t prepared = SessionStatus(*conn, "Com_stmt_prepare");
  for (int run = 0; run < 3; ++run)
    EXPECT_NE(conn->Exec(insert, {int64_t(9), int64_t(9)}).second, std::nullopt);
  EXPECT_EQ(SessionStatus(*conn, "Com_stmt_prepare"), prepared);
}

// A connection keeps a bounded number of statements, the least recently used going first: every
// text still runs, the server holds no more statements for the session, the latest one is kept.
TEST_P(MysqlTest, KeptStatementsAreBounded) {
  MustExec("CREATE TABLE b (k INT PRIMARY KEY, n INT)");
  auto conn = MustAcquire(*db_);
  ASSERT_TRUE(conn);
  const int texts = 100;
  auto text = [](int n) { return "INSERT INTO b (k, n) VALUES (?, " + std::to_string(n) + ")"; };
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < texts; ++n) {
      auto [count, err] = conn->Exec(text(n), {int64_t(round * texts + n)});
      ASSERT_EQ(err, std::nullopt);
      EXPECT_EQ(count, 1);
    }
  }
  int64_t prepared = SessionStatus(*conn, "Com_stmt_prepare");
  int64_t open = prepared - SessionStatus(*conn, "Com_stmt_close");
  EXPECT_GT(open, 0);
  EXPECT_LE(open, 32);
  EXPECT_EQ(conn->Exec(text(texts - 1), {int64_t(1099)}).second, std::nullopt);
  EXPECT_EQ(SessionStatus(*conn, "Com_stmt_prepare"), prepared);

  auto [wrong, err] = QueryOne<int64_t>("SELECT COUNT(*) FROM b WHERE n <> k % ?", {int64_t(texts)});
  EXPECT_EQ(err, std::nullopt);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(QueryOne<int64_t>("SELECT COUNT(*) FROM b").first, 2 * texts + 1);
}

// A killed connection's kept statements fail like any statement on it; the pool then goes on.
TEST_P(MysqlTest, KeptStatementsOfAKilledConnectionFail) {
  MustExec("CREATE TABLE kk (k INT PRIMARY KEY)");
  auto db = OpenDb("");
  const std::string insert = "INSERT INTO kk VALUES (?)";
  const std::string remove = "DELETE FROM kk WHERE k = ?";
  {
    auto conn = MustAcquire(*db);
    ASSERT_TRUE(conn);
    for (const std::string& text : {insert, remove})
      ASSERT_EQ(conn->Exec(text, {int64_t(1)}).second, std::nullopt);
    auto [rows, err] = conn->Query("SELECT CONNECTION_ID()");
    int64_t id = 0;
    ASSERT_TRUE(rows.Next());
    ASSERT_EQ(rows.ScanAll(&id), std::nullopt);
    rows.Close();
    Kill(id);
    for (const std::string& text : {insert, remove, insert}) {
      EXPECT_NE(conn->Exec(text, {int64_t(2)}).second, std::nullopt) << text;
      EXPECT_TRUE(conn->Broken());
    }
  }
  EXPECT_EQ(db->Exec(insert, {int64_t(3)}), std::make_pair(int64_t(1), sqldb::Error()));
  EXPECT_EQ(QueryOne<int64_t>("SELECT COUNT(*) FROM kk").first, 1);
}

TEST_P(MysqlTest, PoolLimitsDecideWhichConnectionServes) {
  struct Case {
    const char* name;
    void (*configure)(sqldb::DB&);
    bool sameConnection;
  };
  const std::vector<Case> cases = {
      {"defaults", [](sqldb::DB&) {}, true},
      {"no idle connections", [](sqldb::DB& db) { db.SetMaxIdleConns(0); }, false},
      {"tiny lifetime", [](sqldb::DB& db) { db.SetConnMaxLifetime(std::chrono::nanoseconds(1)); }, false},
      {"tiny idle time", [](sqldb::DB& db) { db.SetConnMaxIdleTime(std::chrono::nanoseconds(1)); }, false},
      {"long lifetime", [](sqldb::DB& db) { db.SetConnMaxLifetime(std::chrono::hours(1)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = OpenDb("");
    c.configure(*db);
    int64_t first = ConnectionId(*db);
    int64_t second = ConnectionId(*db);
    EXPECT_EQ(first == second, c.sameConnection);
  }
}

}  // namespace
}  // namespace sqldbtest
