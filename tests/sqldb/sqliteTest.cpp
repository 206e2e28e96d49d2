// What only the "sqlite3" driver does: "$N" parameters numbered by first appearance, arguments
// shared out over the statements of a text, per-connection settings, dynamic typing.
#include "driverFixture.h"

namespace sqldbtest {
namespace {

// Checks behaviour specific to the sqlite3 driver through the shared DriverTest fixture, run for
// that one driver name. Each test works on db_ or on pools from OpenDb, through the fixture
// helpers MustExec and QueryOne. The cases cover parameter numbering, how one argument list is
// shared over several statements, per-connection options in the open string, and how stored values
// convert when read.
class SqliteTest : public DriverTest {};
INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteTest, ::testing::Values(std::string("sqlite3")), DriverName);

TEST_P(SqliteTest, ParametersAreNumberedByFirstAppearance) {
  MustExec("CREATE TABLE p (a TEXT, b TEXT)");
  // $3 is the first parameter met, so it takes args[0] ("first") and $1 takes args[1], giving a =
  // "first" and b = "second".
  MustExec("INSERT INTO p (a, b) VALUES ($3, $1)", {std::string("first"), std::string("second")});
  auto [pair, err] = QueryOne<std::string>("SELECT a || '/' || b FROM p");
  EXPECT_EQ(err, std::nullopt);
  EXPECT_EQ(pair, "first/second");  // args[0] went to $3, which appears first

  // A repeated parameter counts once: $1 and $2 take "a" and "b", and the second $1 reuses "a".
  auto [repeated, repeatedErr] =
      QueryOne<std::string>("SELECT $1 || $2 || $1", {std::string("a"), std::string("b")});
  EXPECT_EQ(repeatedErr, std::nullopt);
  EXPECT_EQ(repeated, "aba");
}

TEST_P(SqliteTest, StatementsOfATextTakeTheirArgumentsInOrder) {
  // Each statement takes as many arguments as it has distinct parameters: the first INSERT takes 1
  // and 2, the lone $3 takes 3, and the UPDATE takes 10 and 1, leaving rows (1, 12) and (3, 3).
  auto [n, err] = db_->Exec(
      "CREATE TABLE q (a INT, b INT); INSERT INTO q VALUES ($1, $2); -- a comment\n"
      "INSERT INTO q VALUES ($3, $3); /* another */ UPDATE q SET b = b + $4 WHERE a = $5;",
      {int64_t(1), int64_t(2), int64_t(3), int64_t(10), int64_t(1)});
  EXPECT_EQ(err, std::nullopt);
  // The count is the last statement's: the UPDATE touched one row.
  EXPECT_EQ(n, 1);
  auto [sum, sumErr] = QueryOne<int64_t>("SELECT SUM(a * 100 + b) FROM q");
  EXPECT_EQ(sumErr, std::nullopt);
  EXPECT_EQ(sum, 112 + 303);

  // The INSERT uses one argument and the SELECT the next; with the earlier (3, 3) row, two rows
  // have a >= 3.
  auto [last, lastErr] = QueryOne<int64_t>(
      "INSERT INTO q VALUES ($1, $1); SELECT COUNT(*) FROM q WHERE a >= $1", {int64_t(3), int64_t(3)});
  EXPECT_EQ(lastErr, std::nullopt);
  EXPECT_EQ(last, 2);

  // The expected count is summed over all statements of the text, and a text holding only a
  // comment has none.
  EXPECT_EQ(db_->Exec("SELECT $1; SELECT $1", {int64_t(1)}).second, "sql: expected 2 arguments, got 1");
  EXPECT_EQ(db_->Exec("SELECT $1; SELECT 2", {int64_t(1), int64_t(2)}).second,
            "sql: expected 1 arguments, got 2");
  EXPECT_EQ(db_->Exec("-- only a comment", {int64_t(1)}).second, "sql: expected 0 arguments, got 1");
}

TEST_P(SqliteTest, ForeignKeysAreEnforcedOnEveryConnectionOfThePool) {
  MustExec(
      "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
      "CREATE TABLE child (pid INTEGER REFERENCES parent (id))");
  for (bool enforced : {true, false}) {
    SCOPED_TRACE(enforced ? "_foreign_keys=on" : "no setting");
    auto db = OpenDb(enforced ? "_foreign_keys=on&_busy_timeout=10000" : "");
    // Held together, so that each is a connection of its own.
    std::vector<std::unique_ptr<sqldb::Conn>> conns;
    // The connections stay in conns until the loop ends, so no Acquire can be given one already
    // used here; without the option the insert with no parent row succeeds.
    for (int k = 0; k < 3; ++k) {
      auto [conn, err] = db->Acquire();
      ASSERT_EQ(err, std::nullopt);
      sqldb::Error insertErr = conn->Exec("INSERT INTO child VALUES (42)").second;
      if (enforced) {
        EXPECT_EQ(insertErr, "FOREIGN KEY constraint failed");
      } else {
        EXPECT_EQ(insertErr, std::nullopt);
      }
      conns.push_back(std::move(conn));
    }
  }
}

TEST_P(SqliteTest, ValuesDecodeByTheirStoredType) {
  struct Case {
    const char* expr;
    std::string want;  // read into a string
  };
  // Floats print in their shortest exact form, switching to an exponent as Go does.
  const std::vector<Case> cases = {
      {"0.1", "0.1"},
      {"123456.0", "123456"},
      {"1234567.0", "1.234567e+06"},
      {"1e21", "1e+21"},
      {"0.0001", "0.0001"},
      {"0.00001", "1e-05"},
      {"-2.5", "-2.5"},
      {"x'00ff'", std::string("\0\xff", 2)},
      {"-9223372036854775808", "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    auto [v, err] = QueryOne<std::string>(std::string("SELECT ") + c.expr);
    EXPECT_EQ(err, std::nullopt) << c.expr;
    EXPECT_EQ(v, c.want) << c.expr;
  }
  // Reading into int64_t converts a text of digits and a real with no fraction.
  auto [fromText, err] = QueryOne<int64_t>("SELECT '123'");
  EXPECT_EQ(err, std::nullopt);
  EXPECT_EQ(fromText, 123);
  auto [whole, wholeErr] = QueryOne<int64_t>("SELECT 3.0");
  EXPECT_EQ(wholeErr, std::nullopt);
  EXPECT_EQ(whole, 3);
}

}  // namespace
}  // namespace sqldbtest
