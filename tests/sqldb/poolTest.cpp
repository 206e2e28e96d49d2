// The pool: streaming through connections it does not keep, connections pinned by Conn, the open
// limit, and Close.
#include <atomic>
#include <chrono>
#include <thread>

#include "driverFixture.h"

namespace sqldbtest {
namespace {

// Adds a table of kRows numbered rows, so that a result set is large enough to be read partly or
// across other statements.
class PoolTest : public DriverTest {
 protected:
  static constexpr int64_t kRows = 10000;

  void FillBig() {
    std::string insert = "INSERT INTO big (n, pad) VALUES ";
    // Builds one INSERT, "(1, 'padding'), (2, 'padding'), ...", where only the first tuple lacks a
    // leading comma.
    for (int64_t n = 1; n <= kRows; ++n) insert += (n > 1 ? ", (" : "(") + std::to_string(n) + ", 'padding')";
    MustExec("CREATE TABLE big (n BIGINT PRIMARY KEY, pad VARCHAR(20))");
    MustExec(insert);
  }
};
SQLDB_INSTANTIATE_FOR_DRIVERS(PoolTest);

TEST_P(PoolTest, StreamsManyRowsThroughConnectionsItDoesNotKeep) {
  FillBig();
  // No idle connections are kept, so each statement uses a connection that the pool does not hold
  // onto afterwards.
  db_->SetMaxIdleConns(0);
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "text");
    auto [rows, err] = prepared
                           ? db_->Query(Sql("SELECT n, pad FROM big WHERE n > %1 ORDER BY n"), {int64_t(0)})
                           : db_->Query("SELECT n, pad FROM big ORDER BY n");
    ASSERT_EQ(err, std::nullopt);
    int64_t count = 0, sum = 0;
    while (rows.Next()) {
      int64_t n = 0;
      std::string pad;
      ASSERT_EQ(rows.ScanAll(&n, &pad), std::nullopt);
      ++count;
      sum += n;
      // Halfway through, at 5000 rows, a second statement runs while this stream still holds its
      // connection.
      if (count == kRows / 2) {
        // The stream holds its connection; other statements get another one meanwhile.
        auto [total, totalErr] = QueryOne<int64_t>("SELECT COUNT(*) FROM big");
        EXPECT_EQ(totalErr, std::nullopt);
        EXPECT_EQ(total, kRows);
      }
    }
    EXPECT_EQ(rows.Err(), std::nullopt);
    EXPECT_EQ(count, kRows);
    // The sum of 1..10000 is 10000 × 10001 / 2 = 50005000.
    EXPECT_EQ(sum, kRows * (kRows + 1) / 2);
  }
}

TEST_P(PoolTest, ResultsClosedEarlyLeaveTheirConnectionReusable) {
  FillBig();
  db_->SetMaxOpenConns(1);  // every statement must reuse the one connection
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "text");
    {
      // Only 10 rows are read before the result goes out of scope.
      auto [rows, err] = prepared ? db_->Query(Sql("SELECT n FROM big WHERE n > %1"), {int64_t(0)})
                                  : db_->Query("SELECT n FROM big");
      ASSERT_EQ(err, std::nullopt);
      for (int k = 0; k < 10; ++k) ASSERT_TRUE(rows.Next());
    }  // dropped with most rows unread
    // With the open limit at 1, this statement can run only if the dropped result gave its
    // connection back. The condition n > 9997 matches 9998, 9999 and 10000, which is 3 rows.
    auto [n, err] = QueryOne<int64_t>(Sql("SELECT COUNT(*) FROM big WHERE n > %1"), {int64_t(kRows - 3)});
    EXPECT_EQ(err, std::nullopt);
    EXPECT_EQ(n, 3);
  }
}

// Row 1 is committed, row 2 is undone by the savepoint rollback, row 3 is rolled back, and row 4
// is still uncommitted when the Conn goes away, so only 1 should remain.
TEST_P(PoolTest, ConnKeepsATransactionAndRollsItBackWhenDropped) {
  MustExec("CREATE TABLE tx (x INT)");
  {
    auto [conn, err] = db_->Acquire();
    ASSERT_EQ(err, std::nullopt);
    EXPECT_EQ(conn->Driver(), GetParam());
    ASSERT_EQ(conn->Begin(), std::nullopt);
    EXPECT_EQ(conn->Exec("INSERT INTO tx VALUES (1)").second, std::nullopt);
    EXPECT_EQ(conn->Exec("SAVEPOINT s").second, std::nullopt);
    EXPECT_EQ(conn->Exec("INSERT INTO tx VALUES (2)").second, std::nullopt);
    EXPECT_EQ(conn->Exec("ROLLBACK TO SAVEPOINT s").second, std::nullopt);
    EXPECT_EQ(conn->Commit(), std::nullopt);

    ASSERT_EQ(conn->Begin(), std::nullopt);
    EXPECT_EQ(conn->Exec(Sql("INSERT INTO tx VALUES (%1)"), {int64_t(3)}).second, std::nullopt);
    EXPECT_EQ(conn->Rollback(), std::nullopt);

    ASSERT_EQ(conn->Begin(), std::nullopt);
    EXPECT_EQ(conn->Exec("INSERT INTO tx VALUES (4)").second, std::nullopt);
  }  // dropped inside the transaction
  auto [rows, err] = db_->Query("SELECT x FROM tx ORDER BY x");
  ASSERT_EQ(err, std::nullopt);
  std::vector<int64_t> seen;
  int64_t x = 0;
  while (rows.Next() && !rows.ScanAll(&x)) seen.push_back(x);
  EXPECT_EQ(seen, std::vector<int64_t>{1});
}

TEST_P(PoolTest, ConnResultsEndWhenTheConnMovesOn) {
  MustExec("CREATE TABLE r (x INT); INSERT INTO r VALUES (1), (2), (3)");
  auto [conn, err] = db_->Acquire();
  ASSERT_EQ(err, std::nullopt);
  auto [first, firstErr] = conn->Query("SELECT x FROM r ORDER BY x");
  ASSERT_EQ(firstErr, std::nullopt);
  ASSERT_TRUE(first.Next());
  // The next statement on the connection finishes the open result set.
  EXPECT_EQ(conn->Exec("INSERT INTO r VALUES (4)").second, std::nullopt);
  // The Exec ended the first result set, so its remaining rows are gone.
  EXPECT_FALSE(first.Next());

  auto [second, secondErr] = conn->Query(Sql("SELECT x FROM r WHERE x > %1"), {int64_t(0)});
  ASSERT_EQ(secondErr, std::nullopt);
  ASSERT_TRUE(second.Next());
  conn.reset();  // the result set outlives its connection's Conn
  // The result set ends once its Conn is released, and the count of 4 shows that row 4 was kept.
  EXPECT_FALSE(second.Next());
  auto [count, countErr] = QueryOne<int64_t>("SELECT COUNT(*) FROM r");
  EXPECT_EQ(countErr, std::nullopt);
  EXPECT_EQ(count, 4);
}

TEST_P(PoolTest, WaitsForAReleasedConnectionAtTheOpenLimit) {
  db_->SetMaxOpenConns(1);
  auto [conn, err] = db_->Acquire();
  ASSERT_EQ(err, std::nullopt);
  std::atomic<bool> released = false;
  std::atomic<bool> releasedBeforeServed = false;
  std::thread other([&] {
    auto [n, execErr] = db_->Exec("SELECT 1");
    // This is true only if the Exec finished without error after released was set.
    releasedBeforeServed = released.load() && !execErr;
  });
  // Gives the other thread time to reach the limit; the outcome does not depend on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The flag is set before the reset, so an Exec that is served only after the release sees it as
  // true.
  released = true;
  conn.reset();
  other.join();
  EXPECT_TRUE(releasedBeforeServed);
}

TEST_P(PoolTest, ClosedPoolRefusesStatementsButFinishesOpenResults) {
  MustExec("CREATE TABLE c (x INT); INSERT INTO c VALUES (1), (2)");
  auto [rows, err] = db_->Query("SELECT x FROM c ORDER BY x");
  ASSERT_EQ(err, std::nullopt);
  // The pool is closed while the result set from the earlier query is still open.
  EXPECT_EQ(db_->Close(), std::nullopt);

  const sqldb::Error closed = "sql: database is closed";
  EXPECT_EQ(db_->Exec("SELECT 1").second, closed);
  EXPECT_EQ(db_->Query("SELECT 1").second, closed);
  EXPECT_EQ(db_->Acquire().second, closed);
  EXPECT_EQ(db_->Ping(), closed);

  int64_t x = 0, sum = 0;
  while (rows.Next() && !rows.ScanAll(&x)) sum += x;
  EXPECT_EQ(rows.Err(), std::nullopt);
  // Both rows, 1 + 2, are still read after Close.
  EXPECT_EQ(sum, 3);
}

}  // namespace
}  // namespace sqldbtest
