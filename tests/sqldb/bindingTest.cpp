// Values bound to placeholders come back unchanged, and Scan decodes columns into its destinations
// by database/sql's rules, on both drivers and (for MySQL) on both protocols.
#include <cstdint>
#include <limits>
#include <sstream>

#include "driverFixture.h"

namespace sqldbtest {
namespace {

// Checks that values bound to placeholders, or written inline by ExecInlined, reach the table
// unchanged. It also checks that Scan converts each column into its destination the way
// database/sql does, with the same error texts. Each test creates its own tables through MustExec
// and runs once per driver. Reads run both without arguments and with one, since MySQL answers the
// first in its text protocol and the second in its binary one. EdgeRows and AllBytes supply the
// values that both write tests store and compare.
class BindingTest : public DriverTest {};
SQLDB_INSTANTIATE_FOR_DRIVERS(BindingTest);

// One stored row's integer, double and text; the blob column always holds AllBytes.
struct Row {
  int64_t i;
  double f;
  std::string s;
};

// Values at the edges of what each kind holds, and texts that a careless statement would break on.
const std::vector<Row>& EdgeRows() {
  // Covers the int64 minimum and maximum, the lowest finite double and the smallest normal one,
  // and 0.1 and 1/3, which doubles hold only approximately. The texts include an empty one,
  // quotes, backslashes, "?" and comment markers, twelve bytes with three NULs (the length is
  // given so the literal is not cut at the first NUL), and UTF-8 of four and two bytes.
  static const std::vector<Row> rows = {
      {std::numeric_limits<int64_t>::min(), 0.1, ""},
      {std::numeric_limits<int64_t>::max(), -1.7976931348623157e308,
       "it's \"quoted\" `and` back\\slashed \\' \\0 ? '?' -- ? /* ? */ # ?"},
      {7, 0, std::string(100000, 'x') + "end"},  // longer than what the next rows need
      {0, 2.2250738585072014e-308, std::string("nul\0in\0side\0", 12)},
      {-1, 1.0 / 3, "4-byte \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E and 2-byte \xC3\xA9"},
  };
  return rows;
}

// All 256 byte values in order, so a blob that loses, changes or reorders any byte fails the
// comparison.
std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST_P(BindingTest, RoundTripsEveryValueKindUnchanged) {
  MustExec("CREATE TABLE v (id INTEGER PRIMARY KEY, i BIGINT, f DOUBLE, s LONGTEXT, b LONGBLOB)");
  const std::string bytes = AllBytes();
  const std::vector<Row>& rows = EdgeRows();
  for (size_t k = 0; k < rows.size(); ++k) {
    auto [n, err] = db_->Exec(Sql("INSERT INTO v (id, i, f, s, b) VALUES (%1, %2, %3, %4, %5)"),
                              {int64_t(k), rows[k].i, rows[k].f, rows[k].s, bytes});
    ASSERT_EQ(err, std::nullopt);
    EXPECT_EQ(n, 1);
  }
  // Row 99 binds NULL to every column and sorts after ids 0 to 4, so it is the last row read.
  MustExec(Sql("INSERT INTO v (id, i, f, s, b) VALUES (%1, %2, %3, %4, %5)"),
           {int64_t(99), nullptr, nullptr, nullptr, nullptr});

  // Without arguments MySQL answers in its text protocol, with them in the binary one.
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "text");
    auto [result, err] =
        prepared ? db_->Query(Sql("SELECT i, f, s, b FROM v WHERE id >= %1 ORDER BY id"), {int64_t(0)})
                 : db_->Query("SELECT i, f, s, b FROM v ORDER BY id");
    ASSERT_EQ(err, std::nullopt);
    for (const Row& want : rows) {
      ASSERT_TRUE(result.Next()) << result.Err().value_or("");
      int64_t i = 0;
      double f = 0;
      std::string s, b;
      ASSERT_EQ(result.ScanAll(&i, &f, &s, &b), std::nullopt);
      EXPECT_EQ(i, want.i);
      // Exact double equality: each protocol must carry every bit of the value, including 0.1 and
      // 1/3.
      EXPECT_EQ(f, want.f);
      EXPECT_EQ(s, want.s);
      EXPECT_EQ(b, bytes);
    }
    ASSERT_TRUE(result.Next());
    // The optional destinations start non-null, so nullopt after the scan shows that Scan wrote
    // the NULLs.
    std::optional<int64_t> i = 1;
    std::optional<double> f = 1;
    std::optional<std::string> s = "x", b = "x";
    ASSERT_EQ(result.ScanAll(&i, &f, &s, &b), std::nullopt);
    EXPECT_EQ(i, std::nullopt);
    EXPECT_EQ(f, std::nullopt);
    EXPECT_EQ(s, std::nullopt);
    EXPECT_EQ(b, std::nullopt);
    // After the last row Next is false and Err stays empty.
    EXPECT_FALSE(result.Next());
    EXPECT_EQ(result.Err(), std::nullopt);
  }
}

// A statement run with its values written in (one multi-row insert, with "?" in a quoted text and
// in a comment of its own) stores exactly what the same values bound one row at a time store.
TEST_P(BindingTest, InlinedValuesStoreWhatBoundOnesStore) {
  const std::string bytes = AllBytes();
  const std::vector<Row>& rows = EdgeRows();
  std::string multi = "INSERT INTO w (id, i, f, s, b) VALUES ";
  sqldb::Args args;
  for (const char* table : {"v", "w"})
    MustExec(std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, i BIGINT, f DOUBLE, s LONGTEXT, b LONGBLOB)");
  for (size_t k = 0; k < rows.size(); ++k) {
    MustExec(Sql("INSERT INTO v (id, i, f, s, b) VALUES (%1, %2, %3, %4, %5)"),
             {int64_t(k), rows[k].i, rows[k].f, rows[k].s, bytes});
    // Each row takes five placeholders. Row k=2 gets n=10 and writes (%11, %12, %13, %14, %15), so
    // five rows use %1 to %25, and args holds 25 values in the same order.
    int n = static_cast<int>(k) * 5;
    multi += "(%" + std::to_string(n + 1) + ", %" + std::to_string(n + 2) + ", %" + std::to_string(n + 3) + ", %" +
             std::to_string(n + 4) + ", %" + std::to_string(n + 5) + "), ";
    args.insert(args.end(), {int64_t(k), rows[k].i, rows[k].f, rows[k].s, bytes});
  }
  // Row 99 is written literally in both tables. Its quoted text and the trailing comment hold "?",
  // which must not be taken for placeholders.
  MustExec("INSERT INTO v (id, i, f, s, b) VALUES (99, NULL, NULL, 'what?', NULL)");
  multi += "(99, NULL, NULL, 'what?', NULL) /* is this a ? */";
  // This gives 26 values for 25 placeholders, so ExecInlined must refuse.
  args.emplace_back(nullptr);  // one too many
  auto [conn, acquireErr] = db_->Acquire();
  ASSERT_EQ(acquireErr, std::nullopt);
  EXPECT_NE(conn->ExecInlined(Sql(multi), args).second, std::nullopt) << "an argument left over";
  args.pop_back();
  auto [n, err] = conn->ExecInlined(Sql(multi), args);
  ASSERT_EQ(err, std::nullopt);
  // Five bound rows plus the literal row 99 make six.
  EXPECT_EQ(n, static_cast<int64_t>(rows.size()) + 1);

  // A v row with no w row equal in every column is counted. Row 99 is left out because its NULL
  // columns never compare equal, and it is checked on its own below.
  auto [differ, countErr] = QueryOne<int64_t>(
      "SELECT COUNT(*) FROM v LEFT JOIN w ON w.id = v.id AND w.i = v.i AND w.f = v.f AND w.s = v.s AND w.b = v.b "
      "WHERE w.id IS NULL AND v.id <> 99");
  ASSERT_EQ(countErr, std::nullopt);
  EXPECT_EQ(differ, 0);
  auto [text, textErr] = QueryOne<std::string>("SELECT s FROM w WHERE id = 99 AND i IS NULL AND b IS NULL");
  ASSERT_EQ(textErr, std::nullopt);
  EXPECT_EQ(text, "what?");
}

enum class Into { String, Int64, Float64, Bool, OptString, OptInt64, OptFloat64 };

struct DecodeCase {
  const char* column;
  Into into;
  // A value that Scan wrote back as text.
  std::string want;  // the decoded value as text ("null" for nullopt), or a part of the error
  // When set, the scan must fail, and want is matched as a substring of the error.
  bool fails = false;
};

std::string Show(const std::optional<std::string>& v) {
  return v ? *v : "null";
}
template <class T>
std::string Show(const std::optional<T>& v) {
  if (!v) return "null";
  std::ostringstream out;
  // boolalpha prints bools as "true" or "false", matching the case table.
  out << std::boolalpha << *v;
  return out.str();
}

// Scans the first column of the row into the destination kind; the value as text, or the error.
std::string ScanAs(sqldb::Rows& rows, Into into, bool& failed) {
  std::string s;
  int64_t i = 0;
  double f = 0;
  bool b = false;
  std::optional<std::string> os;
  std::optional<int64_t> oi;
  std::optional<double> of;
  // Only the local for the chosen kind is bound. Scan gets it as its single destination, matching
  // the one column selected.
  sqldb::Dest dest;
  switch (into) {
    case Into::String:
      dest = &s;
      break;
    case Into::Int64:
      dest = &i;
      break;
    case Into::Float64:
      dest = &f;
      break;
    case Into::Bool:
      dest = &b;
      break;
    case Into::OptString:
      dest = &os;
      break;
    case Into::OptInt64:
      dest = &oi;
      break;
    case Into::OptFloat64:
      dest = &of;
      break;
  }
  sqldb::Error err = rows.Scan({dest});
  failed = err.has_value();
  if (err) return *err;
  switch (into) {
    case Into::String:
      return s;
    case Into::Int64:
      // Plain destinations are wrapped in optional only to reuse Show.
      return Show(std::optional(i));
    case Into::Float64:
      return Show(std::optional(f));
    case Into::Bool:
      return Show(std::optional(b));
    case Into::OptString:
      return Show(os);
    case Into::OptInt64:
      return Show(oi);
    case Into::OptFloat64:
      return Show(of);
  }
  return {};
}

TEST_P(BindingTest, DecodesLikeDatabaseSql) {
  MustExec(
      "CREATE TABLE d (id INTEGER PRIMARY KEY, i BIGINT, f DOUBLE, t VARCHAR(30), num VARCHAR(30), "
      "ws VARCHAR(30), huge VARCHAR(30), yes VARCHAR(30), one BIGINT, zero BIGINT, n BIGINT, big BIGINT)");
  // big holds 2^53+1, which a double cannot hold exactly, so the "big" cases show that integers
  // decode without passing through a double.
  MustExec(
      "INSERT INTO d VALUES (1, 42, 2.5, 'abc', '-17', ' 5', '99999999999999999999', 'true', 1, 0, NULL, "
      "9007199254740993)");
  // Texts decode into numbers only when the whole text parses: "abc", " 5" and "2.5" into int64
  // fail with invalid syntax, and "99999999999999999999" is out of int64 range. NULL goes only
  // into optional destinations, while the text "true" and the integers 1 and 0 decode as bools.
  const std::vector<DecodeCase> cases = {
      {"i", Into::String, "42"},
      {"i", Into::Int64, "42"},
      {"i", Into::Float64, "42"},
      {"i", Into::OptInt64, "42"},
      {"f", Into::Float64, "2.5"},
      {"f", Into::String, "2.5"},
      {"f", Into::OptFloat64, "2.5"},
      {"f", Into::Int64, "(\"2.5\") to a int64: invalid syntax", true},
      {"t", Into::String, "abc"},
      {"t", Into::OptString, "abc"},
      {"t", Into::Int64,
       "sql: Scan error on column index 0, name \"t\": converting driver.Value type string (\"abc\") to a "
       "int64: "
       "invalid syntax",
       true},
      {"t", Into::Float64, "converting driver.Value type string (\"abc\") to a float64: invalid syntax",
       true},
      {"t", Into::Bool, "couldn't convert \"abc\" into type bool", true},
      {"num", Into::Int64, "-17"},
      {"num", Into::Float64, "-17"},
      {"ws", Into::Int64, "(\" 5\") to a int64: invalid syntax", true},
      {"huge", Into::Int64, "to a int64: value out of range", true},
      {"yes", Into::Bool, "true"},
      {"one", Into::Bool, "true"},
      {"zero", Into::Bool, "false"},
      {"n", Into::String, "name \"n\": converting NULL to string is unsupported", true},
      {"n", Into::Int64, "converting NULL to int64 is unsupported", true},
      {"n", Into::Float64, "converting NULL to float64 is unsupported", true},
      {"n", Into::Bool, "converting NULL to bool is unsupported", true},
      {"n", Into::OptString, "null"},
      {"n", Into::OptInt64, "null"},
      {"n", Into::OptFloat64, "null"},
      {"big", Into::Int64, "9007199254740993"},
      {"big", Into::String, "9007199254740993"},
  };
  for (bool prepared : {false, true}) {
    for (const DecodeCase& c : cases) {
      // The kind appears as its enum value, for example "kind 1" for Int64.
      SCOPED_TRACE(std::string(c.column) + " into kind " + std::to_string(static_cast<int>(c.into)) +
                   (prepared ? ", prepared" : ", text"));
      std::string query = std::string("SELECT ") + c.column + " FROM d";
      auto [rows, err] =
          prepared ? db_->Query(Sql(query + " WHERE id = %1"), {int64_t(1)}) : db_->Query(query);
      ASSERT_EQ(err, std::nullopt);
      ASSERT_TRUE(rows.Next());
      bool failed = false;
      std::string got = ScanAs(rows, c.into, failed);
      EXPECT_EQ(failed, c.fails) << got;
      if (c.fails) {
        // Failures compare by substring, since the full message also names the column index and
        // name.
        EXPECT_NE(got.find(c.want), std::string::npos) << got;
      } else {
        EXPECT_EQ(got, c.want);
      }
    }
  }
}

TEST_P(BindingTest, ScanStopsAtTheFirstColumnItCannotDecode) {
  auto [rows, err] = db_->Query("SELECT 'a' AS a, NULL AS b, 'c' AS c");
  ASSERT_EQ(err, std::nullopt);
  EXPECT_EQ(rows.Columns(), (std::vector<std::string>{"a", "b", "c"}));
  std::string a = "old", b = "old", c = "old";
  // Scan before the first Next fails and changes no destination.
  EXPECT_EQ(rows.ScanAll(&a, &b, &c), "sql: Scan called without calling Next");
  ASSERT_TRUE(rows.Next());

  // The NULL in column b cannot go into a string, so the scan stops there, having written a but
  // neither b nor c.
  EXPECT_EQ(rows.ScanAll(&a, &b, &c),
            "sql: Scan error on column index 1, name \"b\": converting NULL to string is unsupported");
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "old");
  EXPECT_EQ(c, "old");

  std::optional<std::string> oa, ob = "old", oc;
  // The same row scanned again into optionals succeeds and takes the NULL, so one row can be
  // scanned more than once.
  EXPECT_EQ(rows.ScanAll(&oa, &ob, &oc), std::nullopt);
  EXPECT_EQ(oa, "a");
  EXPECT_EQ(ob, std::nullopt);
  EXPECT_EQ(oc, "c");

  // The number of destinations must equal the number of columns, here 3.
  EXPECT_EQ(rows.ScanAll(&a), "sql: expected 3 destination arguments in Scan, not 1");
  EXPECT_FALSE(rows.Next());
  // Once Next has returned false the rows are closed, and Scan refuses.
  EXPECT_EQ(rows.ScanAll(&oa, &ob, &oc), "sql: Rows are closed");
}

}  // namespace
}  // namespace sqldbtest
