// Data-source names: what each part of a MySQL DSN becomes, and the texts Open refuses.
#include <gtest/gtest.h>

#include "sqldb/dsn.h"
#include "sqldb/sqldb.h"

namespace sqldbtest {
namespace {

using namespace std::chrono_literals;

TEST(DsnTest, MysqlDsnPartsLikeTheGoDriver) {
  struct Case {
    std::string dsn;
    sqldb::MysqlConfig want;
  };
  auto cfg = [](auto edit) {
    sqldb::MysqlConfig c;
    c.host = "127.0.0.1";
    edit(c);
    return c;
  };
  const std::vector<Case> cases = {
      {"", cfg([](auto&) {})},
      {"/", cfg([](auto&) {})},
      {"/auth", cfg([](auto& c) { c.dbName = "auth"; })},
      {"root:@tcp(127.0.0.1:3310)/", cfg([](auto& c) {
         c.user = "root";
         c.port = 3310;
       })},
      // The last '@' before the last '/' ends the password; the first ':' ends the user.
      {"me:pa:ss/w@rd@tcp(db.example:3307)/auth?multiStatements=true&clientFoundRows=1&timeout=5s"
       "&readTimeout=1m30s&writeTimeout=500ms&charset=latin1&parseTime=true",
       cfg([](auto& c) {
         c.user = "me";
         c.password = "pa:ss/w@rd";
         c.host = "db.example";
         c.port = 3307;
         c.dbName = "auth";
         c.multiStatements = true;
         c.clientFoundRows = true;
         c.timeout = 5s;
         // "1m30s" is 60 s + 30 s = 90 s.
         c.readTimeout = 90s;
         c.writeTimeout = 500ms;
       })},
      {"u@tcp(localhost)/d?multiStatements=false", cfg([](auto& c) {
         // No port is given, and "multiStatements=false" is expected to leave the field at its
         // default.
         c.user = "u";
         c.host = "localhost";
         c.dbName = "d";
       })},
      {"u@tcp([::1]:3311)/d", cfg([](auto& c) {
         c.user = "u";
         // The brackets around an IPv6 host are stripped, and the port follows them.
         c.host = "::1";
         c.port = 3311;
         c.dbName = "d";
       })},
      {"u:p@unix(/var/run/mysqld/mysqld.sock)/d", cfg([](auto& c) {
         c.user = "u";
         c.password = "p";
         c.net = "unix";
         // With the unix network, the path goes into socket and host is expected to be empty
         // rather than the default.
         c.host = "";
         c.socket = "/var/run/mysqld/mysqld.sock";
         c.dbName = "d";
       })},
      {"u@tcp/d", cfg([](auto& c) {
         // A bare "tcp" with no parentheses keeps the default host and port.
         c.user = "u";
         c.dbName = "d";
       })},
  };
  for (const Case& c : cases) {
    // The trace tags every failure with its DSN. The ASSERT stops the whole test at the first DSN
    // that fails to parse.
    SCOPED_TRACE(c.dsn);
    auto [got, err] = sqldb::ParseMysqlDsn(c.dsn);
    ASSERT_EQ(err, std::nullopt);
    EXPECT_EQ(got.user, c.want.user);
    EXPECT_EQ(got.password, c.want.password);
    EXPECT_EQ(got.net, c.want.net);
    EXPECT_EQ(got.host, c.want.host);
    EXPECT_EQ(got.port, c.want.port);
    EXPECT_EQ(got.socket, c.want.socket);
    EXPECT_EQ(got.dbName, c.want.dbName);
    EXPECT_EQ(got.multiStatements, c.want.multiStatements);
    EXPECT_EQ(got.clientFoundRows, c.want.clientFoundRows);
    EXPECT_EQ(got.timeout, c.want.timeout);
    EXPECT_EQ(got.readTimeout, c.want.readTimeout);
    EXPECT_EQ(got.writeTimeout, c.want.writeTimeout);
  }
}

TEST(DsnTest, SqliteDsnIsAPathAndSettings) {
  auto [plain, plainErr] = sqldb::ParseSqliteDsn("/data/auth.db");
  EXPECT_EQ(plainErr, std::nullopt);
  EXPECT_EQ(plain.path, "/data/auth.db");
  EXPECT_FALSE(plain.foreignKeysSet);
  // Without _busy_timeout, 5000 ms is expected, and foreignKeysSet stays false because no
  // _foreign_keys was given.
  EXPECT_EQ(plain.busyTimeoutMs, 5000);

  // The path keeps its space, and the unrecognised "cache=shared" is accepted without error.
  auto [set, setErr] = sqldb::ParseSqliteDsn("rel/a b.db?_foreign_keys=on&_busy_timeout=250&cache=shared");
  EXPECT_EQ(setErr, std::nullopt);
  EXPECT_EQ(set.path, "rel/a b.db");
  EXPECT_TRUE(set.foreignKeysSet);
  EXPECT_TRUE(set.foreignKeys);
  EXPECT_EQ(set.busyTimeoutMs, 250);
}

// Every case must fail inside Open itself, giving a null pool and exactly the listed error text.
TEST(DsnTest, OpenRefusesUnknownDriversAndBadNames) {
  struct Case {
    std::string driver;
    std::string dsn;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"postgres", "/db", "sql: unknown driver \"postgres\" (forgotten import?)"},
      {"mysql", "root@tcp(127.0.0.1:3306)", "invalid DSN: missing the slash separating the database name"},
      {"mysql", "root@tcp(127.0.0.1:3306/db",
       "invalid DSN: network address not terminated (missing closing brace)"},
      {"mysql", "root@tcp(127.0.0.1:port)/db", "invalid DSN: bad port in address \"127.0.0.1:port\""},
      {"mysql", "root@udp(127.0.0.1:3306)/db", "invalid DSN: unknown network \"udp\""},
      {"mysql", "/db?multiStatements=maybe",
       "invalid DSN: invalid bool value for multiStatements: \"maybe\""},
      {"mysql", "/db?timeout=5parsecs", "invalid DSN: invalid duration for timeout: \"5parsecs\""},
      {"sqlite3", "a.db?_foreign_keys=perhaps", "invalid DSN: invalid _foreign_keys: \"perhaps\""},
      {"sqlite3", "a.db?_busy_timeout=soon", "invalid DSN: invalid _busy_timeout: \"soon\""},
  };
  for (const Case& c : cases) {
    auto [db, err] = sqldb::Open(c.driver, c.dsn);
    EXPECT_EQ(db, nullptr) << c.dsn;
    EXPECT_EQ(err, c.want) << c.dsn;
  }
}

}  // namespace
}  // namespace sqldbtest
