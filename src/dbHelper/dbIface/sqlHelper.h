// Builders that turn records into SQL pieces by walking their field descriptions: column
// definitions, foreign keys, MySQL delete-trigger bodies, table rebuild texts, insert lists,
// search fragments, exact conditions, assignments and ordering clauses; plus the text form of
// values, all-unset records, MergeStruct and the JSON form of every record.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

template <class R>
concept Record = requires {
  RecordTraits<R>::fields;
};

// Text form of a value: what the database receives for it and what filters search for.
// Unset values (UnsetInt, UnsetFloat, absent optional boolean) and any/list kinds give "".
std::string FloatText(double v);  // 55.75 -> "5.575E+01", 0 -> "0E+00", UnsetFloat -> ""
template <Record R>
std::string TextForm(const FieldDesc<R>& field, const R& record);

// A record whose integers hold UnsetInt, floats UnsetFloat, optional booleans absent, texts empty.
template <Record R>
R Unset();

// Column definitions "name type" for every field with a column type.
template <Record R>
std::vector<std::string> StructToCreate(const R& record);
// "FOREIGN KEY (col) REFERENCES target" for every field with a column type and a foreign key.
template <Record R>
std::vector<std::string> StructToForeign(const R& record);
// " UPDATE t SET c = 'v' WHERE c = OLD.col" for every well-formed delete-rule entry.
template <Record R>
std::vector<std::string> StructToTrigger(const R& record);

std::string RecreateTable(const std::string& table, const std::string& temporary, const std::string& creation,
                          const std::string& extra);
std::string RecreateTableMysql(const std::string& table, const std::string& temporary,
                               const std::string& creation, const std::string& extra);

// Every stored column and its text form (set or not), in declaration order.
template <Record R>
std::pair<std::vector<std::string>, std::vector<std::string>> StructToNamesValues(const R& record);

// One search fragment per set field. Tokens are searched for literally: quotes are removed,
// LIKE wildcards and (MySQL) backslashes are escaped, NUL is written as \0 (MySQL) or removed
// (SQLite), bad UTF-8 bytes reach MySQL as U+FFFD; a time-stamp token that is not a decimal
// integer gives "(1 = 0)", a condition no row meets.
template <Record R>
std::vector<std::string> StructToLikesMysql(const R& record, const std::string& prefix);
template <Record R>
std::vector<std::string> StructToLikes(const R& record, const std::string& prefix);

// Conditions or assignments "prefix+column = ?" with the text forms to bind, one per set field.
struct BoundPairs {
  std::vector<std::string> pairs;
  std::vector<std::string> values;
};
template <Record R>
BoundPairs StructToExact(const R& record, const std::string& prefix);
template <Record R>
BoundPairs StructToSets(const R& record);

// "" for an empty order, "ORDER BY prefix+col DESC" for "-col", else "ORDER BY prefix+col ASC".
std::string OrderToSql(const std::string& order, const std::string& prefix);

// Copies like-named fields of the same kind; texts only when longer (in code points) than minLen.
template <Record S, Record D>
Error MergeStruct(const S& source, D& destination, size_t minLen);

// JSON: members in declaration order under their keys, omit-when-zero honoured; texts that are
// not valid UTF-8 are written with U+FFFD in place of each bad byte.
template <Record R>
void to_json(nlohmann::ordered_json& j, const R& record);
// Decoding: missing keys and nulls keep the record's values; a wrong type gives an error and
// leaves the record untouched. Never throws.
template <Record R>
Error FromJson(const nlohmann::json& j, R& record);
// The nlohmann hook (j.get<R>()); throws nlohmann::json::type_error where FromJson gives an error.
template <Record R>
void from_json(const nlohmann::json& j, R& record);

}  // namespace dbIface

#include "dbHelper/dbIface/sqlHelper.inl"
