// Statements with their values written into the text as literals: one round trip through the
// text protocol, where a prepared statement costs a prepare (the server answering with a
// description of every placeholder), an execute and a close.
#include <cmath>
#include <cstdio>

#include "sqldb/mysqlConnection.h"

namespace sqldb {

namespace {

// The value as a literal of the connection: strings escaped by the client library for the
// connection's character set and the server's escaping mode.
Error AppendLiteral(MYSQL* h, const Value& value, std::string& out) {
  if (std::holds_alternative<std::nullptr_t>(value)) {
    out += "NULL";
  } else if (const auto* i = std::get_if<int64_t>(&value)) {
    out += std::to_string(*i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    if (!std::isfinite(*d)) return "sql: no literal for the non-finite number " + std::to_string(*d);
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", *d);
    out += text;
  } else {
    const auto& s = std::get<std::string>(value);
    size_t at = out.size();
    out.resize(at + 2 * s.size() + 3);
    out[at] = '\'';
    unsigned long n = mysql_real_escape_string(h, &out[at + 1], s.data(), s.size());
    if (n == static_cast<unsigned long>(-1)) return std::string("sql: a value cannot be escaped");
    out[at + 1 + n] = '\'';
    out.resize(at + n + 2);
  }
  return std::nullopt;
}

// Where the quoted text or comment starting at query[i] ends (the index after it), or i when
// none starts there.
size_t SkipQuotedOrComment(std::string_view query, size_t i) {
  char c = query[i];
  if (c == '\'' || c == '"' || c == '`') {
    for (size_t j = i + 1; j < query.size(); ++j) {
      if (query[j] == '\\' && c != '`') {
        ++j;
      } else if (query[j] == c) {
        return j + 1;
      }
    }
    return query.size();
  }
  std::string_view rest = query.substr(i);
  if (rest.starts_with("/*")) {
    size_t end = query.find("*/", i + 2);
    return end == std::string_view::npos ? query.size() : end + 2;
  }
  if (c == '#' || rest.starts_with("-- ")) {
    size_t end = query.find('\n', i);
    return end == std::string_view::npos ? query.size() : end + 1;
  }
  return i;
}

}  // namespace

std::pair<std::string, Error> MysqlInline(MYSQL* h, std::string_view query, const Args& args) {
  std::string out;
  out.reserve(query.size() + args.size() * 16);
  size_t used = 0;
  for (size_t i = 0; i < query.size();) {
    size_t skipped = SkipQuotedOrComment(query, i);
    if (skipped != i) {
      out.append(query.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    if (query[i] != '?') {
      out += query[i++];
      continue;
    }
    if (used == args.size()) return {"", ArgCountError(used + 1, args.size())};
    if (Error err = AppendLiteral(h, args[used++], out)) return {"", err};
    ++i;
  }
  if (used != args.size()) return {"", ArgCountError(used, args.size())};
  return {std::move(out), std::nullopt};
}

}  // namespace sqldb
