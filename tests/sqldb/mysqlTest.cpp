// What only the "mysql" driver does: data-source settings that change the server's behaviour,
// server types, connection failures, and recovery from connections the server killed.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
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
