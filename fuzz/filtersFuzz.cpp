// The search-fragment builders over every record type with fuzzed field values. A fragment puts
// caller text inside SQL string literals, so the property is lexical: read each fragment the way
// the server reads it (MySQL with backslash escapes, SQLite without), and
//  - outside the literals only the builder's own skeleton remains (columns, LIKE, OR, the
//    time-stamp comparisons with plain digits): no value byte ends a literal or adds anything;
//  - each literal, read back as a LIKE pattern, searches for exactly the token that was asked
//    for (quotes removed, "+++" as a blank), with no wildcard of the caller's left active.
// Exact conditions and assignments never carry a value at all, only placeholders.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dbHelper/dbIface/sqlHelper.h"
#include "fuzzCheck.h"

using namespace dbIface;

namespace {

using Records = std::tuple<DbCompanyInfo, DbUserInfo, DbContractInfo, DbBatchInfo, DbStationInfo, DbModemInfo,
                           DbClaimInfo, DbSessionInfo, DbLogInfo, DbImportLogInfo, DbUserCompanyInfo,
                           DbModemCompanyInfo, DbStationCompanyInfo, DBInfo>;

enum class Dialect { Mysql, Sqlite };

// A fragment split into its skeleton (literals written as '') and its literals' contents as the
// server decodes them; nullopt when a literal is left open.
struct Lexed {
  std::string skeleton;
  std::vector<std::string> literals;
};
std::optional<Lexed> Lex(const std::string& sql, Dialect dialect) {
  Lexed out;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] != '\'') {
      out.skeleton += sql[i];
      continue;
    }
    std::string literal;
    bool closed = false;
    for (++i; i < sql.size(); ++i) {
      char c = sql[i];
      if (dialect == Dialect::Mysql && c == '\\' && i + 1 < sql.size()) {
        char n = sql[++i];
        // MySQL keeps the backslash of \% and \_ for LIKE to see.
        switch (n) {
          case '0':
            literal += '\0';
            break;
          case 'n':
            literal += '\n';
            break;
          case 'r':
            literal += '\r';
            break;
          case 't':
            literal += '\t';
            break;
          case 'b':
            literal += '\b';
            break;
          case 'Z':
            literal += '\x1A';
            break;
          case '%':
            literal += "\\%";
            break;
          case '_':
            literal += "\\_";
            break;
          default:
            literal += n;
        }
        continue;
      }
      if (c == '\'') {
        if (i + 1 < sql.size() && sql[i + 1] == '\'') {
          literal += '\'';
          ++i;
          continue;
        }
        closed = true;
        break;
      }
      literal += c;
    }
    if (!closed) return std::nullopt;
    out.skeleton += "''";
    out.literals.push_back(literal);
  }
  return out;
}

// The text a LIKE pattern matches literally, or nullopt when a wildcard is active in it. With
// `wrapped`, the pattern must instead start and end with an active '%', which are not returned.
std::optional<std::string> LikeLiteral(const std::string& pattern, char escape, bool wrapped = false) {
  std::string out;
  size_t wildcards = 0;
  bool lastIsWildcard = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    lastIsWildcard = false;
    if (escape && c == escape) {
      if (i + 1 == pattern.size()) return std::nullopt;
      out += pattern[++i];
    } else if (c == '%' || c == '_') {
      bool edge = wrapped && c == '%' && (i == 0 || i + 1 == pattern.size());
      if (!edge) return std::nullopt;
      ++wildcards;
      lastIsWildcard = i + 1 == pattern.size();
    } else {
      out += c;
    }
  }
  if (wrapped && (wildcards != 2 || !lastIsWildcard || pattern.size() < 2)) return std::nullopt;
  return out;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The tokens a filter value asks for.
std::vector<std::string> Tokens(const std::string& value, Dialect dialect) {
  std::string kept;
  for (char c : value)
    if (c != '\'' && !(c == '\0' && dialect == Dialect::Sqlite)) kept += c;
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    size_t end = kept.find(' ', start);
    std::string token = kept.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!token.empty()) tokens.push_back(token);
    if (end == std::string::npos) return tokens;
    start = end + 1;
  }
}

bool IsDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "(c1 OR c2 ...)" with each time condition "(col <= N)", "(col > N)" or "(1 = 0)".
void CheckTimeFragment(const std::string& fragment, const std::string& column, size_t tokens) {
  FUZZ_CHECK(fragment.size() >= 2 && fragment.front() == '(' && fragment.back() == ')',
             "time fragment shape");
  std::string_view body(fragment);
  body = body.substr(1, body.size() - 2);
  size_t count = 0;
  while (!body.empty()) {
    size_t end = body.find(" OR ");
    std::string_view cond = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 4);
    ++count;
    if (cond == "(1 = 0)") continue;
    std::string le = "(" + column + " <= ", gt = "(" + column + " > ";
    std::string_view rest;
    if (cond.starts_with(le)) {
      rest = cond.substr(le.size());
    } else if (cond.starts_with(gt)) {
      rest = cond.substr(gt.size());
    } else {
      FUZZ_CHECK(false, "time condition names something else");
    }
    FUZZ_CHECK(rest.ends_with(")") && IsDigits(rest.substr(0, rest.size() - 1)),
               "time operand not plain digits");
  }
  FUZZ_CHECK(count == tokens, "one time condition per token");
}

void CheckLikeFragment(const std::string& fragment, const std::string& column, const std::string& value,
                       Dialect dialect) {
  FUZZ_CHECK(fragment.find('\0') == std::string::npos, "raw NUL in statement text");
  auto lexed = Lex(fragment, dialect);
  FUZZ_CHECK(lexed.has_value(), "a literal is left open");
  auto tokens = Tokens(value, dialect);

  std::string skeleton = "(";
  size_t next = 0;
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (t) skeleton += " OR ";
    std::string want = Replace(tokens[t], "+++", " ");
    if (dialect == Dialect::Mysql) {
      skeleton += "(" + column + " LIKE '')";
      FUZZ_CHECK(next < lexed->literals.size(), "missing literal");
      const std::string& pattern = lexed->literals[next++];
      auto literal = LikeLiteral(pattern, '\\', true);
      FUZZ_CHECK(literal.has_value(),
                 "a wildcard of the value is active, or the pattern is not wrapped in %");
      // Bad UTF-8 reaches MySQL as U+FFFD; valid text must arrive unchanged.
      FUZZ_CHECK(fuzz::IsUtf8(*literal), "bad UTF-8 sent to MySQL");
      if (fuzz::IsUtf8(want)) FUZZ_CHECK(*literal == want, "MySQL searches for another text");
    } else {
      FUZZ_CHECK(next + 3 <= lexed->literals.size(), "missing literal");
      FUZZ_CHECK(lexed->literals[next] == "%" && lexed->literals[next + 2] == "%",
                 "pattern not wrapped in wildcards");
      const std::string& pattern = lexed->literals[next + 1];
      next += 3;
      // The ESCAPE clause follows the condition only when its pattern needs it.
      bool hasEscape = next < lexed->literals.size() && lexed->literals[next] == "\\";
      if (hasEscape) {
        skeleton += "(" + column + " LIKE '' || '' || '' ESCAPE '')";
        ++next;
      } else {
        skeleton += "(" + column + " LIKE '' || '' || '')";
      }
      auto literal = LikeLiteral(pattern, hasEscape ? '\\' : 0);
      FUZZ_CHECK(literal.has_value(), "a wildcard of the value is active");
      FUZZ_CHECK(*literal == want, "SQLite searches for another text");
    }
  }
  skeleton += ")";
  FUZZ_CHECK(next == lexed->literals.size(), "more literals than tokens");
  FUZZ_CHECK(lexed->skeleton == skeleton, "value text outside its literal");
}

template <class R>
R FuzzedRecord(FuzzedDataProvider& in) {
  R record = Unset<R>();
  for (const auto& f : Fields<R>()) {
    if (!f.stored() || !in.ConsumeBool()) continue;
    VisitField(f, record, [&](auto& v) {
      using V = std::remove_cvref_t<decltype(v)>;
      if constexpr (std::is_same_v<V, std::string>) {
        v = in.ConsumeRandomLengthString(80);
      } else if constexpr (std::is_same_v<V, int64_t>) {
        v = in.ConsumeIntegral<int64_t>();
      } else if constexpr (std::is_same_v<V, double>) {
        uint64_t bits = in.ConsumeIntegral<uint64_t>();
        std::memcpy(&v, &bits, sizeof v);
      } else if constexpr (std::is_same_v<V, std::optional<bool>>) {
        v = in.ConsumeBool();
      }
    });
  }
  return record;
}

template <class R>
void CheckRecord(FuzzedDataProvider& in) {
  const R record = FuzzedRecord<R>(in);
  static const char* const prefixes[] = {"", "t.", "m."};
  const std::string prefix = prefixes[in.ConsumeIntegralInRange<size_t>(0, 2)];
  auto [names, values] = StructToNamesValues(record);

  for (Dialect dialect : {Dialect::Mysql, Dialect::Sqlite}) {
    auto fragments =
        dialect == Dialect::Mysql ? StructToLikesMysql(record, prefix) : StructToLikes(record, prefix);
    size_t next = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      if (values[i].empty()) continue;
      FUZZ_CHECK(next < fragments.size(), "a set field has no fragment");
      const std::string& fragment = fragments[next++];
      const std::string column = prefix + names[i];
      if (names[i].ends_with("TS")) {
        CheckTimeFragment(fragment, column, Tokens(values[i], dialect).size());
      } else {
        CheckLikeFragment(fragment, column, values[i], dialect);
      }
    }
    FUZZ_CHECK(next == fragments.size(), "a fragment for an unset field");
  }

  const std::pair<BoundPairs, std::string> bounds[] = {{StructToExact(record, prefix), prefix},
                                                       {StructToSets(record), ""}};
  for (const auto& [bound, boundPrefix] : bounds) {
    size_t next = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      if (values[i].empty()) continue;
      FUZZ_CHECK(next < bound.pairs.size(), "a set field has no condition");
      FUZZ_CHECK(bound.pairs[next] == boundPrefix + names[i] + " = ?",
                 "a condition carries more than its placeholder");
      FUZZ_CHECK(bound.values[next] == values[i], "a bound value differs from the text form");
      ++next;
    }
    FUZZ_CHECK(next == bound.pairs.size(), "a condition for an unset field");
  }
}

template <size_t... I>
void CheckOne(FuzzedDataProvider& in, size_t which, std::index_sequence<I...>) {
  ((which == I ? CheckRecord<std::tuple_element_t<I, Records>>(in) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  constexpr size_t n = std::tuple_size_v<Records>;
  CheckOne(in, in.ConsumeIntegralInRange<size_t>(0, n - 1), std::make_index_sequence<n>{});
  return 0;
}
