// Statements: several in one text, affected rows, and the drivers' own error texts.
#include "driverFixture.h"

namespace sqldbtest {
namespace {

// Runs the same statement tests for every driver the fixture is instantiated for. Texts with %N
// markers pass through Sql() before reaching db_. The tests cover multi-statement texts,
// affected-row counts and the start of each driver's error text.
class StatementsTest : public DriverTest {};
SQLDB_INSTANTIATE_FOR_DRIVERS(StatementsTest);

TEST_P(StatementsTest, MultiStatementTextsRunInOrderUpToTheFirstFailure) {
  auto [n, err] =
      db_->Exec("CREATE TABLE m (x INT); INSERT INTO m VALUES (1);\nINSERT INTO m VALUES (2), (3);");
  ASSERT_EQ(err, std::nullopt);
  EXPECT_EQ(n, 2);  // the last statement's count

  // A query text yields the rows of its last statement, after running the ones before.
  auto [sum, sumErr] = QueryOne<int64_t>("INSERT INTO m VALUES (4); SELECT SUM(x) FROM m");
  // x now holds 1, 2, 3 and 4, so the sum is 10.
  EXPECT_EQ(sumErr, std::nullopt);
  EXPECT_EQ(sum, 10);

  auto [bad, badErr] =
      db_->Exec("INSERT INTO m VALUES (5); INSERT INTO missing VALUES (1); INSERT INTO m VALUES (6)");
  // Only that an error comes back is checked here, since its text differs by driver.
  EXPECT_NE(badErr, std::nullopt);
  auto [count, countErr] = QueryOne<int64_t>("SELECT COUNT(*) FROM m");
  EXPECT_EQ(countErr, std::nullopt);
  EXPECT_EQ(count, 5);  // the statement before the failure ran, the one after did not
}

TEST_P(StatementsTest, ExecReportsAffectedRows) {
  MustExec("CREATE TABLE a (k INT PRIMARY KEY, v INT)");
  struct Case {
    const char* sql;
    sqldb::Args args;
    int64_t want;
  };
  // The table starts empty: three inserts, two rows with k <= 2, the one row with k = 3, none
  // above 100, then the delete of k = 1; a SELECT reports zero affected rows with or without
  // arguments.
  const std::vector<Case> cases = {
      {"INSERT INTO a VALUES (1, 10), (2, 20), (3, 30)", {}, 3},
      {"UPDATE a SET v = v + 1 WHERE k <= 2", {}, 2},
      {"UPDATE a SET v = %1 WHERE k = %2", {int64_t(7), int64_t(3)}, 1},
      {"UPDATE a SET v = 0 WHERE k > 100", {}, 0},
      {"DELETE FROM a WHERE k = %1", {int64_t(1)}, 1},
      {"SELECT * FROM a", {}, 0},
      {"SELECT * FROM a WHERE k > %1", {int64_t(0)}, 0},
  };
  for (const Case& c : cases) {
    auto [n, err] = db_->Exec(Sql(c.sql), c.args);
    EXPECT_EQ(err, std::nullopt) << c.sql;
    EXPECT_EQ(n, c.want) << c.sql;
  }
}

TEST_P(StatementsTest, FailuresCarryTheDriversText) {
  MustExec(
      "CREATE TABLE parent (id INT PRIMARY KEY);"
      "CREATE TABLE child (pid INT, FOREIGN KEY (pid) REFERENCES parent (id));"
      "INSERT INTO parent VALUES (1)");
  struct Case {
    const char* sql;
    sqldb::Args args;
    std::string mysql;   // start of the expected text
    std::string sqlite;  // start of the expected text
  };
  // Parent already holds id 1, so both inserts of 1 hit the primary key, and child pid 2 has no
  // parent row; a wrong argument count gives the same text under either driver.
  const std::vector<Case> cases = {
      {"SELEC 1",
       {},
       "Error 1064 (42000): You have an error in your SQL syntax",
       "near \"SELEC\": syntax error"},
      {"SELECT * FROM nope", {}, "Error 1146 (42S02): Table '", "no such table: nope"},
      {"INSERT INTO parent VALUES (1)",
       {},
       "Error 1062 (23000): Duplicate entry '1' for key 'PRIMARY'",
       "UNIQUE constraint failed: parent.id"},
      {"INSERT INTO parent VALUES (%1)",
       {int64_t(1)},
       "Error 1062 (23000): Duplicate entry '1'",
       "UNIQUE constraint failed: parent.id"},
      {"INSERT INTO child VALUES (2)",
       {},
       "Error 1452 (23000): Cannot add or update a child row",
       "FOREIGN KEY constraint failed"},
      {"SELECT %1, %2", {int64_t(1)}, "sql: expected 2 arguments, got 1", "sql: expected 2 arguments, got 1"},
      {"SELECT %1, %2",
       {int64_t(1), int64_t(2), int64_t(3)},
       "sql: expected 2 arguments, got 3",
       "sql: expected 2 arguments, got 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto [n, err] = db_->Exec(Sql(c.sql), c.args);
    ASSERT_NE(err, std::nullopt);
    // rfind at position 0 can only match at the start, so each expected text is a prefix of the
    // full error.
    EXPECT_EQ(err->rfind(IsMysql() ? c.mysql : c.sqlite, 0), 0u) << *err;
  }
  // Query reports the count mismatch too, and the plain query afterwards shows db_ still works
  // after all these failures.
  auto [rows, err] = db_->Query(Sql("SELECT %1, %2"), {int64_t(1)});
  EXPECT_EQ(err, "sql: expected 2 arguments, got 1");
  auto [one, oneErr] = QueryOne<int64_t>("SELECT 1");
  EXPECT_EQ(oneErr, std::nullopt);
  EXPECT_EQ(one, 1);
}

}  // namespace
}  // namespace sqldbtest
