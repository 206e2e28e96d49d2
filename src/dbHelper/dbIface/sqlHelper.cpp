// The non-template half of the builders: value texts, schema pieces, rebuild texts, search
// fragments with their escaping, ordering clauses, code-point counting and JSON members.
#include "dbHelper/dbIface/sqlHelper.h"

#include <charconv>
#include <cmath>

namespace dbIface {

std::string FloatText(double v) {
  if (v == UnsetFloat) return {};
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  // Shortest round-trip scientific form is already "d.ddde+XX" with a two-or-more-digit exponent.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string text(buf, res.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

std::string OrderToSql(const std::string& order, const std::string& prefix) {
  if (order.empty()) return {};
  if (order[0] == '-') return "ORDER BY " + prefix + order.substr(1) + " DESC";
  return "ORDER BY " + prefix + order + " ASC";
}

namespace {

// Lays the statements of a rebuild text out one per line, as the repositories log them.
std::string RebuildLayout(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& line : lines) out += "\n\t\t\t" + line;
  return out;
}

std::string ExtraColumns(const std::string& extra) {
  return extra.empty() ? extra : ", " + extra;
}

}  // namespace

std::string RecreateTable(const std::string& table, const std::string& temporary, const std::string& creation,
                          const std::string& extra) {
  return RebuildLayout({
      "PRAGMA foreign_keys = OFF;",
      "BEGIN TRANSACTION;",
      "DROP TABLE IF EXISTS " + temporary + ";",
      creation,
      "INSERT INTO " + temporary + " SELECT t.* " + ExtraColumns(extra) + " FROM " + table + " t;",
      "COMMIT;",
      "DROP TABLE " + table + ";",
      "ALTER TABLE " + temporary + " RENAME TO " + table + ";",
      "PRAGMA foreign_keys = ON;",
  });
}

std::string RecreateTableMysql(const std::string& table, const std::string& temporary,
                               const std::string& creation, const std::string& extra) {
  return RebuildLayout({
      "START TRANSACTION;",
      "DROP TABLE IF EXISTS " + temporary + ";",
      creation,
      "INSERT INTO " + temporary + " SELECT " + table + ".* " + ExtraColumns(extra) + " FROM " + table + ";",
      "SET FOREIGN_KEY_CHECKS = 0;",
      "DROP TABLE " + table + ";",
      "ALTER TABLE " + temporary + " RENAME TO " + table + ";",
      "SET FOREIGN_KEY_CHECKS = 1;",
      "COMMIT;",
  });
}

namespace detail {

std::string IntText(int64_t v) {
  return v == UnsetInt ? std::string() : std::to_string(v);
}

std::string ColumnDefinition(std::string_view sqlName, std::string_view sqlType) {
  return std::string(sqlName) + " " + std::string(sqlType);
}

std::string ForeignClause(std::string_view sqlName, std::string_view sqlForeign) {
  return "FOREIGN KEY (" + std::string(sqlName) + ") REFERENCES " + std::string(sqlForeign);
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(0);
  if (b < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < len || byte(1) < lo || byte(1) > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return len;
}

// JSON output must be valid UTF-8: each byte of an invalid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    size_t len = Utf8SequenceLength(s);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      len = 1;
    } else {
      out.append(s.substr(0, len));
    }
    s.remove_prefix(len);
  }
  return out;
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool IsDecimal(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Time-stamp operands go into the statement unquoted, so only plain decimal integers get there;
// any other token can name no time and becomes a condition that holds for no row.
std::string TimeCondition(const std::string& column, std::string_view token) {
  if (token[0] == '-' && IsDecimal(token.substr(1)))
    return "(" + column + " <= " + std::string(token.substr(1)) + ")";
  if (token == "0") return "(" + column + " <= 0)";
  if (IsDecimal(token)) return "(" + column + " > " + std::string(token) + ")";
  return "(1 = 0)";
}

// MySQL unescapes a string literal once and LIKE once more, so a backslash is written as four;
// % and _ are escaped so that a token is searched for literally; NUL travels as \0. MySQL text
// columns hold only valid UTF-8, so bad bytes are sent as U+FFFD and the server never sees them.
std::string MysqlLikeToken(std::string_view token) {
  std::string out;
  for (char c : ValidUtf8(token)) {
    switch (c) {
      case '\\':
        out += "\\\\\\\\";
        break;
      case '%':
        out += "\\%";
        break;
      case '_':
        out += "\\_";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// SQLite literals have no backslash escapes; LIKE wildcards in a token are escaped only when
// present, together with an ESCAPE clause, so ordinary fragments keep their plain form.
std::string SqliteLikeCondition(const std::string& column, std::string_view token) {
  bool wild = token.find_first_of("%_") != std::string_view::npos;
  std::string pattern;
  for (char c : token) {
    if (wild && (c == '\\' || c == '%' || c == '_')) pattern += '\\';
    pattern += c;
  }
  return "(" + column + " LIKE '%' || '" + pattern + "' || '%'" + (wild ? " ESCAPE '\\'" : "") + ")";
}

}  // namespace

void AppendTriggerBodies(std::string_view rule, std::string_view sqlName, std::vector<std::string>& out) {
  const std::string own(sqlName);
  for (std::string_view entry : Split(rule, ';')) {
    auto parts = Split(entry, ',');
    if (parts.size() != 3) continue;
    const std::string table(parts[0]), column(parts[1]), value(parts[2]);
    out.push_back(" UPDATE " + table + " SET " + column + " = '" + value + "' WHERE " + column + " = OLD." +
                  own);
  }
}

std::vector<std::string> LikesFromColumns(const std::vector<std::string>& names,
                                          const std::vector<std::string>& values, const std::string& prefix,
                                          LikeDialect dialect) {
  std::vector<std::string> fragments;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (values[i].empty()) continue;
    // Quotes could close the literal. SQLite statement text cannot carry NUL, so it goes too.
    std::string value;
    for (char c : values[i])
      if (c != '\'' && !(c == '\0' && dialect == LikeDialect::Sqlite)) value += c;

    const std::string column = prefix + names[i];
    const bool timeStamp = names[i].size() >= 2 && names[i].ends_with("TS");
    std::string joined;
    for (std::string_view token : Split(value, ' ')) {
      if (token.empty()) continue;
      std::string condition;
      if (timeStamp) {
        condition = TimeCondition(column, token);
      } else {
        condition = dialect == LikeDialect::Mysql ? "(" + column + " LIKE '%" + MysqlLikeToken(token) + "%')"
                                                  : SqliteLikeCondition(column, token);
        ReplaceAll(condition, "+++", " ");
      }
      if (!joined.empty()) joined += " OR ";
      joined += condition;
    }
    fragments.push_back("(" + joined + ")");
  }
  return fragments;
}

BoundPairs BoundFromColumns(const std::vector<std::string>& names, const std::vector<std::string>& values,
                            const std::string& prefix) {
  BoundPairs out;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (values[i].empty()) continue;
    out.pairs.push_back(prefix + names[i] + " = ?");
    out.values.push_back(values[i]);
  }
  return out;
}

namespace {

Error WrongJsonType(const nlohmann::json& v, const char* key, const char* kind) {
  return std::string("json: cannot unmarshal ") + v.type_name() + " into " + key + " of type " + kind;
}

}  // namespace

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  while (!text.empty()) {
    size_t len = Utf8SequenceLength(text);
    text.remove_prefix(len ? len : 1);
    ++count;
  }
  return count;
}

void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, const std::string& v) {
  if (omitEmpty && v.empty()) return;
  j[key] = ValidUtf8(v);
}
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, int64_t v) {
  if (omitEmpty && v == 0) return;
  j[key] = v;
}
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, double v) {
  if (omitEmpty && v == 0) return;
  j[key] = v;
}
void PutJson(nlohmann::ordered_json& j, const char* key, bool, const std::optional<bool>& v) {
  j[key] = v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
void PutJson(nlohmann::ordered_json& j, const char* key, bool, const nlohmann::json& v) {
  j[key] = nlohmann::ordered_json(v);
}
void PutJson(nlohmann::ordered_json& j, const char* key, bool, const CompanySimpleList& v) {
  if (!v) {
    j[key] = nullptr;
    return;
  }
  auto& list = j[key] = nlohmann::ordered_json::array();
  for (const auto& item : *v) list.push_back(item);
}

Error TakeJson(const nlohmann::json& v, const char* key, std::string& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return WrongJsonType(v, key, "string");
  out = v.get<std::string>();
  return std::nullopt;
}
Error TakeJson(const nlohmann::json& v, const char* key, int64_t& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_number_integer() ||
      (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)))
    return WrongJsonType(v, key, "int64");
  out = v.get<int64_t>();
  return std::nullopt;
}
Error TakeJson(const nlohmann::json& v, const char* key, double& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_number()) return WrongJsonType(v, key, "float64");
  out = v.get<double>();
  return std::nullopt;
}
Error TakeJson(const nlohmann::json& v, const char* key, std::optional<bool>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v.is_boolean()) return WrongJsonType(v, key, "bool");
  out = v.get<bool>();
  return std::nullopt;
}
Error TakeJson(const nlohmann::json& v, const char*, nlohmann::json& out) {
  out = v;
  return std::nullopt;
}
Error TakeJson(const nlohmann::json& v, const char* key, CompanySimpleList& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v.is_array()) return WrongJsonType(v, key, "list");
  std::vector<DbCompanySimpleInfo> items(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (Error err = FromJson(v[i], items[i])) return err;
  out = std::move(items);
  return std::nullopt;
}
Error NotAnObject(const nlohmann::json& j) {
  return std::string("json: cannot unmarshal ") + j.type_name() + " into a record";
}

}  // namespace detail
}  // namespace dbIface
