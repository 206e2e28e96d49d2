// The repository frame: what all table repositories share, written once for both dialects.
//
// A table repository is a small class in tables/ that implements its dbIface::IDb... interface
// over a TableRepo<R>, R being the table's stored record. TableRepo opens the repository's own
// pool, makes sure the table exists (the fatal log ends the process when it cannot), and offers
// the shared operations: creation and rebuild texts, inserts and updates with every value bound,
// search/listing/count statements with an optional API-key scope (`mmm`), the access check,
// single-row reads and deletes, row decoding and closing. What differs between MySQL and SQLite
// comes from the Dialect; what is particular to a table comes from its TableSpec or is written in
// the table's own file.
//
// Adding a table Foo:
//   tables/fooRepo.h    std::shared_ptr<dbIface::IDbFoo> NewFoo(const environment::Environment&,
//                                                             const Dialect&);
//   tables/fooRepo.cpp  a TableSpec built from the dialect and a class holding a
//                       TableRepo<DbFooInfo> that writes each operation once;
//   dbMysql/dbMysqlFoo.cpp, dbSqlite/dbSqliteFoo.cpp
//                       NewDbMysqlFoo / NewDbSqliteFoo: NewFoo(env, MysqlDialect()) and
//                       NewFoo(env, SqliteDialect()), plus anything only that dialect does.
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/sqlHelper.h"
#include "dbHelper/dialect.h"
#include "dbHelper/ids.h"
#include "dbHelper/insertRows.h"
#include "dbHelper/rowDecode.h"
#include "dbHelper/sqlText.h"
#include "environment/environment.h"
#include "sqldb/sqldb.h"

namespace dbHelper {

using dbIface::Error;
using Keys = std::optional<std::vector<std::string>>;

struct TableSpec {
  std::string table{};  // this dialect's table name
  std::string key{};    // key column of GetById, DeleteById, UpdateSets
  std::string notFound = "id not exist";
  std::string unique{};                // multi-column rule, e.g. "UNIQUE(userId, companyId)"
  std::vector<std::string> noIndex{};  // columns that get no index
  std::vector<std::string> hidden{};   // columns that reads of whole rows drop
  std::optional<Ensure> ensure{};      // default: the dialect's form
  bool rebuilds = true;                // UpdateScheme(2|3) rebuilds through table + "0"
  std::string rebuildExtra{};          // values appended to every copied row
  // API-key scope: the body of the `mmm` expression, and the ids the keys reach for the access
  // check. Each "{keys}" becomes "(?, ...)" with one bound value per key.
  std::string scope{};
  std::string reachable{};
};

// A WHERE clause and the values it binds ("" when the filter has no set field).
struct Condition {
  std::string text;
  sqldb::Args args;
};

// " WHERE a AND b " from fragments joined with " OR " or " AND "; empty for no fragments.
inline Condition Where(const std::vector<std::string>& parts, bool orFlag, sqldb::Args args = {}) {
  if (parts.empty()) return {};
  return {" WHERE " + Join(parts, orFlag ? " OR " : " AND ") + " ", std::move(args)};
}

// Opens the pool the environment names; a failure ends the process through the fatal log.
std::shared_ptr<sqldb::DB> OpenPool(const environment::Environment& env, const Dialect& dialect);
// Runs a creation text; a failure ends the process through the fatal log.
void CreateOrDie(const environment::Environment& env, sqldb::DB& db, const std::string& text);
// Whether a count of the table's rows succeeds.
bool TableProbe(sqldb::DB& db, const std::string& table);

enum class OnDecodeError { Keep, Stop, StopBefore };

// Runs a query and decodes every row into a new T. A row that fails to decode is kept as far as
// it was filled and its error dropped (Keep), or ends the list with that error, kept as far as it
// was filled (Stop) or left out (StopBefore).
template <class T, class Decoder>
std::pair<std::vector<T>, Error> SelectAll(sqldb::DB& db, const std::string& text, const sqldb::Args& args,
                                           const Decoder& decode,
                                           OnDecodeError onError = OnDecodeError::Keep) {
  auto [rows, err] = db.Query(text, args);
  if (err) return {{}, err};
  std::vector<T> out;
  while (rows.Next()) {
    T item{};
    Error e = decode(rows, item);
    if (e && onError == OnDecodeError::StopBefore) return {std::move(out), e};
    out.push_back(std::move(item));
    if (e && onError == OnDecodeError::Stop) return {std::move(out), e};
  }
  return {std::move(out), rows.Err()};
}

// The placeholder rule of user rows: an account without e-mail or phone stores its own id there.
inline void ClearPlaceholders(const std::string& userId, std::string& email, std::string& phone) {
  if (userId.size() > 32 && email == userId) email.clear();
  if (phone == userId) phone.clear();
}

// Type-ahead search: the short filter's texts longer than three characters fill an all-unset
// filter R, `search` lists at most a page with it, and each row comes back as a short record.
template <dbIface::Record S, dbIface::Record R, class Search>
std::pair<std::vector<S>, Error> TypeAhead(const S& filter, Search&& search) {
  auto like = dbIface::Unset<R>();
  dbIface::MergeStruct(filter, like, 3);
  auto [rows, err] = search(like);
  if (err) return {{}, err};
  std::vector<S> out;
  for (const auto& row : rows) {
    S item{};
    dbIface::MergeStruct(row, item, 0);
    out.push_back(std::move(item));
  }
  return {std::move(out), std::nullopt};
}

template <dbIface::Record R>
class TableRepo {
 public:
  TableRepo(const environment::Environment& env, const Dialect& dialect, TableSpec layout)
      : d_(dialect), spec_(std::move(layout)), db_(OpenPool(env, dialect)) {
    Ensure form = spec_.ensure.value_or(d_.ensure);
    if (form == Ensure::Probe && TableProbe(*db_, spec_.table)) return;
    if (form == Ensure::EachIndex) {
      CreateOrDie(env, *db_, TableStatement(spec_.table));
      for (const auto& index : IndexStatements(spec_.table)) db_->Exec(index);
      return;
    }
    CreateOrDie(env, *db_, CreationText(spec_.table));
  }

  const Dialect& D() const { return d_; }
  sqldb::DB& Db() const { return *db_; }

  // Table statement, one index per column and (MySQL) the delete triggers under fresh names.
  std::string CreationText(const std::string& table) const {
    std::string text = TableStatement(table);
    for (const auto& index : IndexStatements(table)) text += index;
    if (d_.triggers) {
      for (const auto& body : dbIface::StructToTrigger(R{})) {
        std::string name = table + "_" + NewUuid();
        ReplaceAll(name, "-", "_");
        text += Fill("CREATE TRIGGER %s BEFORE DELETE ON %s FOR EACH ROW %s;", {name, table, body});
      }
    }
    return text;
  }

  std::string TableStatement(const std::string& table) const {
    R empty{};
    std::string defs = Join(dbIface::StructToCreate(empty), ", ");
    auto foreign = dbIface::StructToForeign(empty);
    if (!foreign.empty()) defs += ", " + Join(foreign, ", ");
    if (!spec_.unique.empty()) defs += ", " + spec_.unique + d_.uniqueSuffix;
    return Fill("CREATE TABLE IF NOT EXISTS %s(%s); ", {table, defs});
  }

  // One index statement per indexed column, in column order.
  std::vector<std::string> IndexStatements(const std::string& table) const {
    std::vector<std::string> out;
    for (const auto* f : indexedFields())
      out.push_back(Fill(d_.indexStatement, {table, f->sqlName, table, f->sqlName}));
    return out;
  }

  // Bulk loads: the indexes that only serve searches are dropped before many rows go in and
  // built once after them, which costs the server far less than keeping them up to date row by
  // row. Rows are refused exactly as before: no unique or foreign key depends on these indexes.
  Error DropSearchIndexes() const {
    std::vector<std::string> drops;
    for (const auto& column : searchIndexColumns())
      drops.push_back((d_.mysql ? "DROP INDEX " : "DROP INDEX IF EXISTS ") + indexName(column));
    if (drops.empty()) return std::nullopt;
    return db_->Exec(d_.mysql ? "ALTER TABLE " + spec_.table + " " + Join(drops, ", ") : Join(drops, "; "))
        .second;
  }

  // Builds again what DropSearchIndexes dropped, all in one pass over the table where the server
  // can (MySQL: one ALTER TABLE), under their names and in their order.
  Error CreateSearchIndexes() const {
    std::vector<std::string> adds;
    for (const auto& column : searchIndexColumns()) {
      adds.push_back(d_.mysql ? Fill("ADD INDEX %s (%s)", {indexName(column), column})
                              : Fill(d_.indexStatement, {spec_.table, column, spec_.table, column}));
    }
    if (adds.empty()) return std::nullopt;
    return db_->Exec(d_.mysql ? "ALTER TABLE " + spec_.table + " " + Join(adds, ", ") : Join(adds, ""))
        .second;
  }

  // Versions 2 and 3 rebuild the table with its rows through table + "0"; others do nothing. The
  // rebuild turns the foreign-key checks off for a while: when it stops early, they are turned
  // on again before its connection goes back to the pool.
  Error UpdateScheme(int64_t version) const {
    if (!spec_.rebuilds || (version != 2 && version != 3)) return std::nullopt;
    std::string temporary = spec_.table + "0";
    auto [conn, err] = db_->Acquire();
    if (err) return err;
    Error failed =
        conn->Exec(d_.recreate(spec_.table, temporary, CreationText(temporary), spec_.rebuildExtra)).second;
    if (failed) {
      conn->Rollback();
      conn->Exec(d_.foreignKeysOn);
    }
    return failed;
  }

  // Inserts every stored column with the record's text forms bound.
  Error Insert(const R& record) const { return InsertAll({&record})[0]; }

  // Insert for many records at once: few statements (InsertRows), one error per record, each
  // the one Insert would give it.
  std::vector<Error> InsertAll(const std::vector<const R*>& records,
                               const std::vector<bool>& alone = {}) const {
    std::vector<sqldb::Args> rows;
    rows.reserve(records.size());
    for (const R* record : records) rows.push_back(textArgs(dbIface::StructToNamesValues(*record).second));
    return InsertRows(*db_, insertHead_, rows, alone);
  }

  // The batch form of a table's Create: `prepare` is Create's own work on one record (generated
  // ids, times, defaults, checks) and returns its refusal; the records it accepts are inserted
  // together. Each record gets the error and is left as Create alone would give and leave it, so
  // a table's Create is this with one record. `expectRefused` as InsertRows' `alone`.
  template <class Prepare>
  std::vector<Error> CreateMany(std::span<R> records, const Prepare& prepare,
                                const std::vector<bool>& expectRefused = {}) const {
    std::vector<Error> errors(records.size());
    std::vector<const R*> accepted;
    std::vector<bool> alone;
    std::vector<size_t> position;  // index in `records` of each accepted record
    for (size_t i = 0; i < records.size(); ++i) {
      errors[i] = prepare(records[i]);
      if (errors[i]) continue;
      accepted.push_back(&records[i]);
      alone.push_back(i < expectRefused.size() && expectRefused[i]);
      position.push_back(i);
    }
    auto inserted = InsertAll(accepted, alone);
    for (size_t k = 0; k < position.size(); ++k) errors[position[k]] = std::move(inserted[k]);
    return errors;
  }

  // Assigns every set field of `changes` in the row whose key column equals `key`.
  Error UpdateSets(const R& changes, const sqldb::Value& key) const {
    return UpdateSetsRows(changes, key).second;
  }

  // UpdateSets with the number of rows the statement matched (0 when nothing is set).
  std::pair<int64_t, Error> UpdateSetsRows(const R& changes, const sqldb::Value& key) const {
    auto sets = dbIface::StructToSets(changes);
    if (sets.pairs.empty()) return {0, std::nullopt};
    sqldb::Args args = textArgs(sets.values);
    args.push_back(key);
    return db_->Exec(
        "UPDATE " + spec_.table + " SET " + Join(sets.pairs, ", ") + " WHERE " + spec_.key + " = ?", args);
  }

  // Deletes the rows matching the search fragments of `filter`, joined with AND.
  Error Clean(const R& filter) const {
    Condition where = Likes(filter, false);
    if (where.text.empty()) return "empty filter";
    return db_->Exec("DELETE FROM " + spec_.table + " " + where.text, where.args).second;
  }

  // Deletes the rows equal to every set field of `filter`. "filter is empty" without a set field;
  // a failing statement gives `failure` in place of the driver's error.
  Error DeleteMatching(const R& filter, const std::string& failure) const {
    auto conditions = dbIface::StructToSets(filter);
    if (conditions.pairs.empty()) return "filter is empty";
    std::string text = "DELETE FROM " + spec_.table + " WHERE " + Join(conditions.pairs, " AND ");
    if (db_->Exec(text, textArgs(conditions.values)).second) return failure;
    return std::nullopt;
  }

  Condition Likes(const R& filter, bool orFlag, const std::string& prefix = "") const {
    return Where(d_.Likes(filter, prefix), orFlag);
  }

  // The ordering clause of an order key that names a column of R ("-" for descending), else "".
  std::string Order(const std::string& order, const std::string& prefix = "") const {
    std::string_view name = order;
    if (!name.empty() && name[0] == '-') name.remove_prefix(1);
    for (const auto& f : dbIface::Fields<R>())
      if (f.stored() && name == f.sqlName) return dbIface::OrderToSql(order, prefix);
    return "";
  }

  static bool Scoped(const Keys& keys) { return keys && !keys->empty(); }

  // "WITH mmm as ( ... ) " binding the keys, or "" without keys; the table's scope unless the
  // caller names another body.
  std::string ScopePrefix(const Keys& keys, sqldb::Args& args) const {
    return ScopePrefix(keys, args, spec_.scope);
  }
  std::string ScopePrefix(const Keys& keys, sqldb::Args& args, const std::string& scope) const {
    if (!Scoped(keys)) return "";
    return "WITH mmm as ( " + expandKeys(scope, *keys, args) + ") ";
  }

  // "SELECT * FROM <table or mmm> <where> <order> <paging>".
  std::pair<std::vector<R>, Error> List(const Condition& where, const Keys& keys,
                                        const std::string& orderClause, int64_t offset, int64_t limit,
                                        OnDecodeError onError = OnDecodeError::Keep) const {
    return ListJoined<R>("SELECT * FROM {from} {where} {order} {paging}", RowDecoder<R>::Stored(spec_.hidden),
                         where, keys, orderClause, offset, limit, onError);
  }

  std::pair<std::vector<R>, Error> GetLike(const R& filter, const Keys& keys, const std::string& order,
                                           int64_t offset, int64_t limit, bool orFlag) const {
    return List(Likes(filter, orFlag), keys, Order(order), offset, limit);
  }

  // A listing written out in full: "{from}" becomes the table or `mmm`, "{where}", "{order}" and
  // "{paging}" their clauses; bound are the keys, the condition's values, the limit, the offset.
  template <class E, class Decoder>
  std::pair<std::vector<E>, Error> ListJoined(const std::string& tmpl, const Decoder& decode,
                                              const Condition& where, const Keys& keys,
                                              const std::string& orderClause, int64_t offset, int64_t limit,
                                              OnDecodeError onError = OnDecodeError::Keep) const {
    return ListJoinedIn<E>(spec_.scope, tmpl, decode, where, keys, orderClause, offset, limit, onError);
  }

  // ListJoined under a scope body of the caller's (a scope whose rows carry more columns).
  template <class E, class Decoder>
  std::pair<std::vector<E>, Error> ListJoinedIn(const std::string& scope, const std::string& tmpl,
                                                const Decoder& decode, const Condition& where,
                                                const Keys& keys, const std::string& orderClause,
                                                int64_t offset, int64_t limit,
                                                OnDecodeError onError = OnDecodeError::Keep) const {
    sqldb::Args args;
    std::string text = ScopePrefix(keys, args, scope) + tmpl;
    // The condition goes in last: its LIKE fragments carry the caller's words, which may spell a
    // token themselves.
    ReplaceAll(text, "{from}", Scoped(keys) ? "mmm" : spec_.table);
    ReplaceAll(text, "{order}", orderClause);
    ReplaceAll(text, "{paging}", d_.Paging());
    ReplaceAll(text, "{where}", where.text);
    args.insert(args.end(), where.args.begin(), where.args.end());
    args.emplace_back(limit);
    args.emplace_back(offset);
    return SelectAll<E>(*db_, text, args, decode, onError);
  }

  // A joined search: `select` cuts the page as "(SELECT * FROM {from} {where} {order} {paging})"
  // under `alias` and completes it by joins. The outer select repeats the page's order on the
  // alias, since a join need not keep the order of its input.
  template <class E, class Decoder>
  std::pair<std::vector<E>, Error> GetLikeJoined(const std::string& select, const std::string& alias,
                                                 const Decoder& decode, const R& filter, const Keys& keys,
                                                 const std::string& order, int64_t offset, int64_t limit,
                                                 bool orFlag) const {
    return ListJoined<E>(select + " " + Order(order, alias + "."), decode, Likes(filter, orFlag), keys,
                         Order(order), offset, limit);
  }

  // "SELECT count(*) FROM <table or mmm> <where>"; the error is the caller's to report or drop.
  std::pair<int64_t, Error> Count(const Condition& where, const Keys& keys) const {
    sqldb::Args args;
    std::string text = ScopePrefix(keys, args) + "SELECT count(*) FROM " +
                       (Scoped(keys) ? "mmm" : spec_.table) + " " + where.text;
    args.insert(args.end(), where.args.begin(), where.args.end());
    return countOf(text, args);
  }

  std::pair<int64_t, Error> CountLike(const R& filter, const Keys& keys, bool orFlag) const {
    return Count(Likes(filter, orFlag), keys);
  }

  // The given ids that the keys do not reach: a value list EXCEPT the reachable ids. Integer ids
  // are bound and read back as integers.
  std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(const Keys& ids, const Keys& keys,
                                                               bool intIds = false) const {
    if (!Scoped(ids) || !Scoped(keys)) return {{}, std::nullopt};
    sqldb::Args args;
    for (const auto& id : *ids) {
      if (!intIds) {
        args.emplace_back(id);
        continue;
      }
      int64_t n = 0;
      auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
      if (ec != std::errc() || end != id.data() + id.size() || id.empty())
        return {{}, "not a decimal id: " + id};
      args.emplace_back(n);
    }
    std::string text = d_.ValueRows(ids->size()) + " EXCEPT SELECT * FROM (" +
                       expandKeys(spec_.reachable, *keys, args) + ")" + d_.derivedAlias;
    if (intIds) {
      auto decode = [](sqldb::Rows& rows, std::string& out) {
        int64_t n = 0;
        Error e = rows.ScanAll(&n);
        out = std::to_string(n);
        return e;
      };
      return SelectAll<std::string>(*db_, text, args, decode);
    }
    auto decode = [](sqldb::Rows& rows, std::string& out) { return rows.ScanAll(&out); };
    return SelectAll<std::string>(*db_, text, args, decode);
  }

  // Exactly one record, with `notFound` when no row decodes or its key is empty (0).
  std::pair<std::vector<R>, Error> GetOneBy(const std::string& column, const sqldb::Value& value,
                                            const std::string& notFound) const {
    auto [rows, err] =
        SelectAll<R>(*db_, "SELECT * FROM " + spec_.table + " WHERE " + column + " = " + d_.Ph(1), {value},
                     RowDecoder<R>::Stored(spec_.hidden), OnDecodeError::Stop);
    if (rows.empty()) return {{R{}}, notFound};
    rows.resize(1);
    if (err || keyEmpty(rows[0])) return {rows, notFound};
    return {rows, std::nullopt};
  }

  std::pair<std::vector<R>, Error> GetById(const sqldb::Value& id) const {
    return GetOneBy(spec_.key, id, spec_.notFound);
  }

  // A failing statement gives the not-found text, or the driver's error when asked; an id that
  // does not exist is no error.
  Error DeleteById(const sqldb::Value& id, bool driverError = false) const {
    auto err =
        db_->Exec("DELETE FROM " + spec_.table + " WHERE " + spec_.key + " = " + d_.Ph(1), {id}).second;
    if (err && !driverError) return spec_.notFound;
    return err;
  }

  std::pair<int64_t, Error> countOf(const std::string& text, const sqldb::Args& args) const {
    auto decode = [](sqldb::Rows& rows, int64_t& n) { return rows.ScanAll(&n); };
    auto [counts, err] = SelectAll<int64_t>(*db_, text, args, decode, OnDecodeError::Stop);
    if (err || counts.empty()) return {0, err};
    return {counts[0], std::nullopt};
  }

  // Closes the pool; its result is of no interest to the callers.
  void Close() const { db_->Close(); }

  static sqldb::Args textArgs(const std::vector<std::string>& values) {
    return sqldb::Args(values.begin(), values.end());
  }

 private:
  static bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const auto& x : list)
      if (x == item) return true;
    return false;
  }

  std::string indexName(const std::string& column) const { return spec_.table + "_" + column; }

  // The descriptions of the columns that get an index, in column order.
  std::vector<const dbIface::FieldDesc<R>*> indexedFields() const {
    std::vector<const dbIface::FieldDesc<R>*> out;
    for (const auto& f : dbIface::Fields<R>())
      if (f.stored() && f.sqlType[0] != '\0' && !contains(spec_.noIndex, f.sqlName)) out.push_back(&f);
    return out;
  }

  // The indexed columns after the last one a foreign key needs (the server keeps an index for
  // each foreign key): dropping and adding only these leaves the table's indexes in their order.
  std::vector<std::string> searchIndexColumns() const {
    std::vector<std::string> columns;
    for (const auto* f : indexedFields()) {
      if (f->sqlForeign[0] != '\0')
        columns.clear();
      else
        columns.emplace_back(f->sqlName);
    }
    return columns;
  }

  bool keyEmpty(const R& record) const {
    for (const auto& f : dbIface::Fields<R>()) {
      if (spec_.key != f.sqlName) continue;
      std::string text = dbIface::TextForm(f, record);
      return text.empty() || text == "0";
    }
    return true;
  }

  static std::string expandKeys(std::string text, const std::vector<std::string>& keys, sqldb::Args& args) {
    size_t uses = ReplaceAll(text, "{keys}", PlaceholderList(keys.size()));
    for (size_t i = 0; i < uses; ++i) args.insert(args.end(), keys.begin(), keys.end());
    return text;
  }

  // "INSERT INTO table(stored columns) VALUES"
  static std::string insertHead(const std::string& table) {
    return "INSERT INTO " + table + "(" + Join(dbIface::StructToNamesValues(R{}).first, ", ") + ") VALUES";
  }

  const Dialect& d_;
  TableSpec spec_;
  std::shared_ptr<sqldb::DB> db_;
  std::string insertHead_ = insertHead(spec_.table);
};

}  // namespace dbHelper
