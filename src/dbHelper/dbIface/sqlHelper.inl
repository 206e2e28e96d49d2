// Template bodies of the builders. They only walk the field descriptions and hand plain texts to
// the non-template helpers below (sqlHelper.cpp), where the real work is done once.
#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

namespace dbIface {
namespace detail {

std::string IntText(int64_t v);  // UnsetInt -> ""
inline std::string TextOf(const std::string& v) {
  return v;
}
inline std::string TextOf(int64_t v) {
  return IntText(v);
}
inline std::string TextOf(double v) {
  return FloatText(v);
}
inline std::string TextOf(const std::optional<bool>& v) {
  return v ? (*v ? "1" : "0") : "";
}
inline std::string TextOf(const nlohmann::json&) {
  return {};
}
inline std::string TextOf(const CompanySimpleList&) {
  return {};
}

inline void MakeUnset(std::string& v) {
  v.clear();
}
inline void MakeUnset(int64_t& v) {
  v = UnsetInt;
}
inline void MakeUnset(double& v) {
  v = UnsetFloat;
}
inline void MakeUnset(std::optional<bool>& v) {
  v.reset();
}
inline void MakeUnset(nlohmann::json& v) {
  v = nullptr;
}
inline void MakeUnset(CompanySimpleList& v) {
  v.reset();
}

// Column definition "name type".
std::string ColumnDefinition(std::string_view sqlName, std::string_view sqlType);
// "FOREIGN KEY (name) REFERENCES target".
std::string ForeignClause(std::string_view sqlName, std::string_view sqlForeign);
// One trigger body per well-formed "table,column,value" entry of a delete rule.
void AppendTriggerBodies(std::string_view rule, std::string_view sqlName, std::vector<std::string>& out);

enum class LikeDialect { Mysql, Sqlite };
// Search fragments from parallel lists of column names and text forms (one per set column).
std::vector<std::string> LikesFromColumns(const std::vector<std::string>& names,
                                          const std::vector<std::string>& values, const std::string& prefix,
                                          LikeDialect dialect);
// "prefix+name = ?" pairs with their values, one per set column.
BoundPairs BoundFromColumns(const std::vector<std::string>& names, const std::vector<std::string>& values,
                            const std::string& prefix);

// Unicode code points of a UTF-8 text; each byte of an invalid sequence counts as one.
size_t CodePointCount(std::string_view text);

// JSON members, one overload per kind.
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, const std::string& v);
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, int64_t v);
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, double v);
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, const std::optional<bool>& v);
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, const nlohmann::json& v);
void PutJson(nlohmann::ordered_json& j, const char* key, bool omitEmpty, const CompanySimpleList& v);

// Decoding of one JSON member; a null leaves the value as it is (lists and optional booleans
// become absent, any-values take the null). Wrong types give an error, never an exception.
Error TakeJson(const nlohmann::json& v, const char* key, std::string& out);
Error TakeJson(const nlohmann::json& v, const char* key, int64_t& out);
Error TakeJson(const nlohmann::json& v, const char* key, double& out);
Error TakeJson(const nlohmann::json& v, const char* key, std::optional<bool>& out);
Error TakeJson(const nlohmann::json& v, const char* key, nlohmann::json& out);
Error TakeJson(const nlohmann::json& v, const char* key, CompanySimpleList& out);
Error NotAnObject(const nlohmann::json& j);

}  // namespace detail

template <Record R>
std::string TextForm(const FieldDesc<R>& field, const R& record) {
  return VisitField(field, record, [](const auto& v) { return detail::TextOf(v); });
}

template <Record R>
R Unset() {
  R record{};
  for (const auto& f : Fields<R>()) VisitField(f, record, [](auto& v) { detail::MakeUnset(v); });
  return record;
}

template <Record R>
std::vector<std::string> StructToCreate(const R&) {
  std::vector<std::string> out;
  for (const auto& f : Fields<R>())
    if (*f.sqlType) out.push_back(detail::ColumnDefinition(f.sqlName, f.sqlType));
  return out;
}

template <Record R>
std::vector<std::string> StructToForeign(const R&) {
  std::vector<std::string> out;
  for (const auto& f : Fields<R>())
    if (*f.sqlType && *f.sqlForeign) out.push_back(detail::ForeignClause(f.sqlName, f.sqlForeign));
  return out;
}

template <Record R>
std::vector<std::string> StructToTrigger(const R&) {
  std::vector<std::string> out;
  for (const auto& f : Fields<R>())
    if (*f.sqlType && *f.mysqlTriggerOnDeleteDefault)
      detail::AppendTriggerBodies(f.mysqlTriggerOnDeleteDefault, f.sqlName, out);
  return out;
}

template <Record R>
std::pair<std::vector<std::string>, std::vector<std::string>> StructToNamesValues(const R& record) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  for (const auto& f : Fields<R>()) {
    if (!f.stored()) continue;
    out.first.emplace_back(f.sqlName);
    out.second.push_back(TextForm(f, record));
  }
  return out;
}

template <Record R>
std::vector<std::string> StructToLikesMysql(const R& record, const std::string& prefix) {
  auto [names, values] = StructToNamesValues(record);
  return detail::LikesFromColumns(names, values, prefix, detail::LikeDialect::Mysql);
}

template <Record R>
std::vector<std::string> StructToLikes(const R& record, const std::string& prefix) {
  auto [names, values] = StructToNamesValues(record);
  return detail::LikesFromColumns(names, values, prefix, detail::LikeDialect::Sqlite);
}

template <Record R>
BoundPairs StructToExact(const R& record, const std::string& prefix) {
  auto [names, values] = StructToNamesValues(record);
  return detail::BoundFromColumns(names, values, prefix);
}

template <Record R>
BoundPairs StructToSets(const R& record) {
  auto [names, values] = StructToNamesValues(record);
  return detail::BoundFromColumns(names, values, "");
}

template <Record S, Record D>
Error MergeStruct(const S& source, D& destination, size_t minLen) {
  for (const auto& sf : Fields<S>()) {
    for (const auto& df : Fields<D>()) {
      if (std::strcmp(sf.name, df.name) != 0) continue;
      std::visit(
          [&](auto sourceMember) {
            using V = std::remove_cvref_t<decltype(source.*sourceMember)>;
            auto* destMember = std::get_if<V D::*>(&df.member);
            if (!destMember) return;  // same name, other kind
            const V& value = source.*sourceMember;
            if constexpr (std::is_same_v<V, std::string>) {
              if (detail::CodePointCount(value) <= minLen) return;
            }
            destination.*(*destMember) = value;
          },
          sf.member);
      break;
    }
  }
  return std::nullopt;
}

template <Record R>
void to_json(nlohmann::ordered_json& j, const R& record) {
  j = nlohmann::ordered_json::object();
  for (const auto& f : Fields<R>())
    VisitField(f, record, [&](const auto& v) { detail::PutJson(j, f.json, f.omitEmpty, v); });
}

template <Record R>
Error FromJson(const nlohmann::json& j, R& record) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_object()) return detail::NotAnObject(j);
  R decoded = record;  // the caller's record stays untouched on an error
  for (const auto& f : Fields<R>()) {
    auto it = j.find(f.json);
    if (it == j.end()) continue;
    Error err = VisitField(f, decoded, [&](auto& v) { return detail::TakeJson(*it, f.json, v); });
    if (err) return err;
  }
  record = std::move(decoded);
  return std::nullopt;
}

template <Record R>
void from_json(const nlohmann::json& j, R& record) {
  if (Error err = FromJson(j, record)) throw nlohmann::json::type_error::create(302, *err, &j);
}

}  // namespace dbIface
