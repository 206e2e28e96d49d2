// Field descriptions: the one ordered list of a record's fields with their JSON key and column
// tags, and typed access to each field. Builders, JSON conversion, Unset<T>() and MergeStruct
// walk these lists and nothing else.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace dbIface {

using Error = std::optional<std::string>;

// Unset markers: a field holding one of these (or an empty text, or an absent optional boolean)
// takes no part in a filter or a change.
inline constexpr int64_t UnsetInt = std::numeric_limits<int64_t>::min();
inline constexpr double UnsetFloat = DBL_MAX;

struct DbCompanySimpleInfo;
using CompanySimpleList = std::optional<std::vector<DbCompanySimpleInfo>>;

// A pointer to one member of record R, by kind: text, integer, float, optional boolean,
// any JSON value, list of short company records.
template <class R>
using Member = std::variant<std::string R::*, int64_t R::*, double R::*, std::optional<bool> R::*,
                            nlohmann::json R::*, CompanySimpleList R::*>;

enum class Kind { Text = 0, Integer, Float, OptBool, Any, List };

template <class R>
struct FieldDesc {
  const char* name;      // field name, matched by MergeStruct
  const char* json;      // JSON key
  bool omitEmpty;        // left out of JSON when 0 or empty text
  const char* sqlName;   // column name; empty: not stored
  const char* sqlType;   // column type text, copied verbatim
  const char* sqlForeign;                   // foreign-key target, copied verbatim
  const char* mysqlTriggerOnDeleteDefault;  // "table,column,value;..." delete rules (MySQL)
  Member<R> member;

  Kind kind() const { return static_cast<Kind>(member.index()); }
  bool stored() const { return sqlName[0] != '\0'; }
};

// Specialised once per record type with `static const std::array<FieldDesc<R>, N> fields`.
template <class R>
struct RecordTraits;

template <class R>
const auto& Fields() {
  return RecordTraits<R>::fields;
}

// Calls f(member reference) with the field's typed member of `record`.
template <class R, class F>
decltype(auto) VisitField(const FieldDesc<R>& field, R& record, F&& f) {
  return std::visit([&](auto ptr) -> decltype(auto) { return f(record.*ptr); }, field.member);
}
template <class R, class F>
decltype(auto) VisitField(const FieldDesc<R>& field, const R& record, F&& f) {
  return std::visit([&](auto ptr) -> decltype(auto) { return f(record.*ptr); }, field.member);
}

}  // namespace dbIface
