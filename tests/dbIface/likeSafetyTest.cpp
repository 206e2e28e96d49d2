// Search fragments carry caller text inside SQL literals. For every stored record and every kind
// of field, a table of hostile values is stored in real tables and searched for: each fragment
// must run as exactly one statement and match exactly the rows that hold the searched text.
#include <algorithm>

#include "dbHelper/dbIface/sqlHelper.h"
#include "testDb.h"

using namespace dbIface;

namespace {

// Lower-case only, no trailing blanks and no two values equal under a case- or
// accent-insensitive collation, so that the rows can all live in unique columns.
const std::vector<std::string> kHostile = {
    "o'neil",
    "oneil",
    "\\'",
    "''",
    "k\\s",
    "ks",
    "end\\",
    "\\",
    "\\\\",
    "\\0",
    "\\n",
    "\\%",
    "a%b",
    "axb",
    "%",
    "50%",
    "a_b",
    "acb",
    "_",
    "1;drop table t;--",
    "x;y",
    "--",
    "/*x*/",
    "*/",
    std::string("a\0b", 3),
    "ab",
    std::string("\0", 1),
    "line\nbreak",
    "tab\tx",
    "cr\r",
    "\"dq\"",
    "`bt`",
    "$1",
    "?",
    ":name",
    "new+++york",
    "new york",
    "or 1=1",
    "') or ('1'='1",
    "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Cyrillic
};
// Not UTF-8: a truncated sequence, stray bytes, an overlong quote, a surrogate.
const std::vector<std::string> kBadUtf8 = {"\xFF\xFE", "\xC3(", "\xC0\xA7", "\xED\xA0\x80", "x\xE2\x82"};

// What a search value asks for: quotes removed (and NUL in SQLite, whose statement text cannot
// hold it), split at blanks, "+++" standing for a blank.
std::vector<std::string> Tokens(const std::string& value, bool mysql) {
  std::string kept;
  for (char c : value)
    if (c != '\'' && (mysql || c != '\0')) kept += c;
  std::vector<std::string> tokens;
  for (size_t start = 0; start <= kept.size();) {
    size_t end = std::min(kept.find(' ', start), kept.size());
    std::string token = kept.substr(start, end - start);
    for (size_t at; (at = token.find("+++")) != std::string::npos;) token.replace(at, 3, " ");
    if (!token.empty()) tokens.push_back(token);
    start = end + 1;
  }
  return tokens;
}

// SQLite's LIKE reads a text up to its first NUL.
std::string Visible(const std::string& row, bool mysql) {
  return mysql ? row : row.substr(0, row.find('\0'));
}

// Distinct per row (integer keys) and small enough for BOOL columns.
int64_t IntOf(size_t row) {
  return (row % 3 == 0 ? -1 : 1) * int64_t(row) * 2;
}
int64_t TimeOf(size_t row) {
  return int64_t(row) * 50;
}
bool IsTime(const char* column) {
  return std::string_view(column).ends_with("TS");
}

// A filter with only field f set, and field f of a row; V is the field's type.
template <class V, class R>
R FilterWith(const FieldDesc<R>& f, const V& value) {
  R filter = Unset<R>();
  filter.*std::get<V R::*>(f.member) = value;
  return filter;
}
template <class V, class R>
const V& ValueOf(const FieldDesc<R>& f, const R& row) {
  return row.*std::get<V R::*>(f.member);
}

template <class R>
R RowRecord(size_t i, const std::string& text) {
  R r{};
  for (const auto& f : Fields<R>()) {
    switch (f.kind()) {
      case Kind::Text:
        r.*std::get<std::string R::*>(f.member) = text;
        break;
      case Kind::Integer:
        r.*std::get<int64_t R::*>(f.member) = IsTime(f.name) ? TimeOf(i) : IntOf(i);
        break;
      case Kind::Float:
        r.*std::get<double R::*>(f.member) = double(i) * 1.25;
        break;
      case Kind::OptBool:
        r.*std::get<std::optional<bool> R::*>(f.member) = i % 2 == 1;
        break;
      default:
        break;
    }
  }
  return r;
}

class LikeSafety : public dbIfaceTest::DialectTest {
 protected:
  template <class R>
  std::string Fragment(const R& filter) {
    auto fragments = Mysql() ? StructToLikesMysql(filter, "") : StructToLikes(filter, "");
    EXPECT_EQ(fragments.size(), 1u);
    return fragments.empty() ? "" : fragments[0];
  }

  std::pair<int64_t, Error> Count(const std::string& fragment) {
    return db->Count("SELECT count(*) FROM t WHERE " + fragment);
  }

  // No expected count means the statement must be refused (the empty "()").
  void ExpectCount(const std::string& fragment, std::optional<int64_t> expected, const std::string& what) {
    auto [count, err] = Count(fragment);
    if (!expected) {
      EXPECT_NE(err, std::nullopt) << what << " | " << fragment;
      return;
    }
    ASSERT_EQ(err, std::nullopt) << what << " | " << fragment;
    EXPECT_EQ(count, *expected) << what << " | " << fragment;
  }

  template <class R>
  void Check(const char* recordName) {
    SCOPED_TRACE(recordName);
    std::string columns;
    for (const auto& c : StructToCreate(R{})) columns += (columns.empty() ? "" : ", ") + c;
    ASSERT_EQ(db->Exec("DROP TABLE IF EXISTS t"), std::nullopt);
    ASSERT_EQ(db->Exec("CREATE TABLE t(" + columns + ")"), std::nullopt);

    // MySQL text columns cannot hold bad UTF-8; there those values are only searched for.
    std::vector<std::string> texts = kHostile;
    if (!Mysql()) texts.insert(texts.end(), kBadUtf8.begin(), kBadUtf8.end());
    std::vector<R> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
      rows.push_back(RowRecord<R>(i, texts[i]));
      auto [names, values] = StructToNamesValues(rows.back());
      ASSERT_EQ(db->Insert("t", names, values), std::nullopt) << testing::PrintToString(texts[i]);
    }

    for (const auto& f : Fields<R>()) {
      if (!f.stored()) continue;
      SCOPED_TRACE(f.name);
      switch (f.kind()) {
        case Kind::Text:
          CheckText<R>(f, texts);
          break;
        case Kind::Integer:
          CheckInteger<R>(f, rows);
          break;
        case Kind::Float:
          CheckFloat<R>(f);
          break;
        case Kind::OptBool:
          CheckBool<R>(f, rows);
          break;
        default:
          break;
      }
    }
  }

  template <class R>
  void CheckText(const FieldDesc<R>& f, const std::vector<std::string>& rowTexts) {
    std::vector<std::string> searches = kHostile;
    searches.push_back("   ");
    searches.push_back("a%b o'neil");
    for (const auto& value : searches) {
      const std::string fragment = Fragment(FilterWith<std::string>(f, value));
      const std::string what = testing::PrintToString(value);
      const auto tokens = Tokens(value, Mysql());
      if (tokens.empty()) {
        ExpectCount(fragment, std::nullopt, what);
        continue;
      }
      int64_t expected = std::count_if(rowTexts.begin(), rowTexts.end(), [&](const std::string& row) {
        const std::string seen = Visible(row, Mysql());
        return std::any_of(tokens.begin(), tokens.end(),
                           [&](const auto& t) { return seen.find(t) != std::string::npos; });
      });
      ExpectCount(fragment, expected, what);
    }
    // Bad bytes only ever meet bad bytes: SQLite finds at least the row holding the value and
    // no clean row; MySQL, which holds none, finds nothing.
    for (const auto& value : kBadUtf8) {
      const std::string fragment = Fragment(FilterWith<std::string>(f, value));
      auto [count, err] = Count(fragment);
      ASSERT_EQ(err, std::nullopt) << testing::PrintToString(value) << " | " << fragment;
      EXPECT_LE(count, Mysql() ? 0 : int64_t(kBadUtf8.size())) << testing::PrintToString(value);
      EXPECT_GE(count, Mysql() ? 0 : 1) << testing::PrintToString(value);
    }
  }

  template <class R>
  void CheckInteger(const FieldDesc<R>& f, const std::vector<R>& rows) {
    const bool ts = IsTime(f.sqlName);
    for (int64_t filter : {-150, 0, 100, -4, 2}) {
      int64_t expected = std::count_if(rows.begin(), rows.end(), [&](const R& r) {
        int64_t v = ValueOf<int64_t>(f, r);
        if (!ts) return std::to_string(v).find(std::to_string(filter)) != std::string::npos;
        return filter < 0 ? v <= -filter : filter == 0 ? v <= 0 : v > filter;
      });
      ExpectCount(Fragment(FilterWith<int64_t>(f, filter)), expected, std::to_string(filter));
    }
    if (!ts) return;
    // Time-stamp operands are unquoted: whatever is not a decimal integer matches nothing.
    // Records only ever give integers here, so the texts go to the fragment builder directly.
    for (std::string hostile : {"1;drop table t;--", "0) or (1=1", "abc", "-", "1e3", "-1 or 1=1", "9/*"}) {
      auto fragments = detail::LikesFromColumns(
          {f.sqlName}, {hostile}, "", Mysql() ? detail::LikeDialect::Mysql : detail::LikeDialect::Sqlite);
      ASSERT_EQ(fragments.size(), 1u);
      int64_t expected = 0;
      if (hostile == "-1 or 1=1")  // "-1" is a time, "or" and "1=1" are not
        expected =
            std::count_if(rows.begin(), rows.end(), [&](const R& r) { return ValueOf<int64_t>(f, r) <= 1; });
      ExpectCount(fragments[0], expected, hostile);
    }
  }

  // Floats are searched by their exponent form, which the engines do not print; the fragment
  // must still be one well-formed statement.
  template <class R>
  void CheckFloat(const FieldDesc<R>& f) {
    for (double value : {0.0, 1.25, -0.5, 1e100}) {
      const std::string fragment = Fragment(FilterWith<double>(f, value));
      EXPECT_EQ(Count(fragment).second, std::nullopt) << fragment;
    }
  }

  template <class R>
  void CheckBool(const FieldDesc<R>& f, const std::vector<R>& rows) {
    for (bool value : {true, false}) {
      int64_t expected = std::count_if(
          rows.begin(), rows.end(), [&](const R& r) { return ValueOf<std::optional<bool>>(f, r) == value; });
      ExpectCount(Fragment(FilterWith<std::optional<bool>>(f, value)), expected, value ? "true" : "false");
    }
  }
};

TEST_P(LikeSafety, HostileValuesMatchExactlyTheRowsHoldingThemInEveryStoredRecord) {
  Check<DbCompanyInfo>("DbCompanyInfo");
  Check<DbUserInfo>("DbUserInfo");
  Check<DbContractInfo>("DbContractInfo");
  Check<DbBatchInfo>("DbBatchInfo");
  Check<DbStationInfo>("DbStationInfo");
  Check<DbModemInfo>("DbModemInfo");
  Check<DbClaimInfo>("DbClaimInfo");
  Check<DbSessionInfo>("DbSessionInfo");
  Check<DbLogInfo>("DbLogInfo");
  Check<DbImportLogInfo>("DbImportLogInfo");
  Check<DbUserCompanyInfo>("DbUserCompanyInfo");
  Check<DbModemCompanyInfo>("DbModemCompanyInfo");
  Check<DbStationCompanyInfo>("DbStationCompanyInfo");
}

DBIFACE_ON_BOTH_ENGINES(LikeSafety);

}  // namespace
