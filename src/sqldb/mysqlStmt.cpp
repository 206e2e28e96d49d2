// Statements with arguments: server-side prepared statements, parameters bound by type (strings
// as-is with their length, NUL bytes included) and rows streamed with mysql_stmt_fetch. Query's
// statement belongs to its cursor; Exec's stay on the connection for the next Exec of the text.
#include <errmsg.h>
#include <mysqld_error.h>

#include <cstring>
#include <vector>

#include "sqldb/mysqlConnection.h"

namespace sqldb {

namespace {

std::pair<UniqueMysqlStmt, Error> Prepare(MysqlConnection& conn, std::string_view query) {
  UniqueMysqlStmt stmt(mysql_stmt_init(conn.Handle()));
  if (!stmt) return {nullptr, conn.Fail()};
  if (mysql_stmt_prepare(stmt.get(), query.data(), query.size()) != 0)
    return {nullptr, conn.Fail(stmt.get())};
  return {std::move(stmt), std::nullopt};
}

// Binds the values afresh on every execution: a statement run before still points at the buffers
// and lengths of that run. Nothing goes through mysql_stmt_send_long_data, so no value of an earlier
// run is left in the statement and it needs no reset between runs.
Error Execute(MysqlConnection& conn, MYSQL_STMT* stmt, const Args& args) {
  unsigned long count = mysql_stmt_param_count(stmt);
  if (count != args.size()) return ArgCountError(count, args.size());

  std::vector<MYSQL_BIND> binds(args.size());
  std::vector<unsigned long> lengths(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    MYSQL_BIND& b = binds[i];
    std::memset(&b, 0, sizeof b);
    // The library only reads parameter buffers, whatever the pointer's constness.
    if (auto* v = std::get_if<int64_t>(&args[i])) {
      b.buffer_type = MYSQL_TYPE_LONGLONG;
      b.buffer = const_cast<int64_t*>(v);
    } else if (auto* d = std::get_if<double>(&args[i])) {
      b.buffer_type = MYSQL_TYPE_DOUBLE;
      b.buffer = const_cast<double*>(d);
    } else if (auto* s = std::get_if<std::string>(&args[i])) {
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = const_cast<char*>(s->data());
      b.buffer_length = lengths[i] = s->size();
      b.length = &lengths[i];
    } else {
      b.buffer_type = MYSQL_TYPE_NULL;
    }
  }
  if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0) return conn.Fail(stmt);
  if (mysql_stmt_execute(stmt) != 0) return conn.Fail(stmt);
  return std::nullopt;
}

// Whether a statement that the server refused to run may run again: a refusal of the values
// (duplicate key, foreign key, value too long) leaves it as it was; the server forgetting it, or a
// failure of the client or of the connection, does not.
bool SurvivesRefusal(MYSQL_STMT* stmt) {
  unsigned code = mysql_stmt_errno(stmt);
  return code >= 1000 && code < CR_MIN_ERROR && code != ER_UNKNOWN_STMT_HANDLER && code != ER_NEED_REPREPARE;
}

// Integer columns come as int64, floating ones as double, all others (decimal, temporal, text,
// binary) as their text.
class MysqlStmtCursor : public Cursor {
 public:
  MysqlStmtCursor(MysqlConnection& conn, UniqueMysqlStmt stmt)
      : Cursor(&conn), mysql_(conn), stmt_(std::move(stmt)) {}
  ~MysqlStmtCursor() override { Finish(); }

  Error Bind() {
    meta_.reset(mysql_stmt_result_metadata(stmt_.get()));
    if (!meta_) return std::nullopt;  // no result set: no rows
    unsigned n = mysql_num_fields(meta_.get());
    MYSQL_FIELD* fields = mysql_fetch_fields(meta_.get());
    cols_.resize(n);
    binds_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      Column& c = cols_[i];
      MYSQL_BIND& b = binds_[i];
      std::memset(&b, 0, sizeof b);
      columns_.emplace_back(fields[i].name, fields[i].name_length);
      b.is_null = &c.isNull;
      b.length = &c.length;
      b.error = &c.error;
      switch (fields[i].type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
          c.kind = Cell::Kind::Int;
          b.buffer_type = MYSQL_TYPE_LONGLONG;
          b.buffer = &c.i;
          b.is_unsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
          break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
          c.kind = Cell::Kind::Float;
          b.buffer_type = MYSQL_TYPE_DOUBLE;
          b.buffer = &c.f;
          break;
        default:
          c.kind = Cell::Kind::Text;
          c.buf.resize(128);
          b.buffer_type = MYSQL_TYPE_STRING;
          b.buffer = c.buf.data();
          b.buffer_length = c.buf.size();
      }
    }
    if (mysql_stmt_bind_result(stmt_.get(), binds_.data()) != 0) return mysql_.Fail(stmt_.get());
    return std::nullopt;
  }

  Cell At(size_t i) const override {
    const Column& c = cols_[i];
    Cell cell;
    if (c.isNull) return cell;
    cell.kind = c.kind;
    cell.i = c.i;
    cell.f = c.f;
    if (c.kind == Cell::Kind::Text) cell.text = std::string_view(c.buf.data(), c.length);
    if (!c.wide.empty()) {
      cell.kind = Cell::Kind::Text;
      cell.text = c.wide;
    }
    return cell;
  }

 protected:
  bool Fetch() override {
    if (!meta_) return false;
    EnsureMysqlThread();
    int rc = mysql_stmt_fetch(stmt_.get());
    if (rc == 0 || rc == MYSQL_DATA_TRUNCATED) {
      err_ = CompleteRow();
      return !err_;
    }
    if (rc != MYSQL_NO_DATA) err_ = mysql_.Fail(stmt_.get());
    return false;
  }
  void Release() override {
    stmt_.reset();  // closing the statement reads and drops the rows not fetched
    meta_.reset();
  }

 private:
  struct Column {
    Cell::Kind kind = Cell::Kind::Text;
    int64_t i = 0;
    double f = 0;
    std::vector<char> buf;
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool error = 0;
    std::string wide;  // an unsigned value beyond int64, as its decimal text
  };

  // Fetches the values that did not fit their buffers, growing the buffers for the next rows, and
  // turns unsigned values beyond int64 into their decimal text.
  Error CompleteRow() {
    bool grown = false;
    for (unsigned i = 0; i < cols_.size(); ++i) {
      Column& c = cols_[i];
      if (c.isNull) continue;
      if (c.kind == Cell::Kind::Int) {
        bool wide = binds_[i].is_unsigned && c.i < 0;
        c.wide = wide ? std::to_string(static_cast<uint64_t>(c.i)) : std::string();
        continue;
      }
      if (c.kind != Cell::Kind::Text || c.length <= c.buf.size()) continue;
      c.buf.resize(c.length);
      binds_[i].buffer = c.buf.data();
      binds_[i].buffer_length = c.buf.size();
      if (mysql_stmt_fetch_column(stmt_.get(), &binds_[i], i, 0) != 0) return mysql_.Fail(stmt_.get());
      grown = true;
    }
    if (grown && mysql_stmt_bind_result(stmt_.get(), binds_.data()) != 0) return mysql_.Fail(stmt_.get());
    return std::nullopt;
  }

  MysqlConnection& mysql_;
  UniqueMysqlStmt stmt_;
  UniqueMysqlRes meta_;
  std::vector<Column> cols_;
  std::vector<MYSQL_BIND> binds_;
};

}  // namespace

// The connection keeps the statements of clean runs and of refused values, and closes one that
// failed otherwise or left rows behind (closing also reads and drops those rows).
std::pair<int64_t, Error> MysqlStmtExec(MysqlConnection& conn, std::string_view query, const Args& args) {
  UniqueMysqlStmt fresh;
  MYSQL_STMT* stmt = conn.FindExecStmt(query);
  if (!stmt) {
    auto [prepared, err] = Prepare(conn, query);
    if (err) return {0, err};
    fresh = std::move(prepared);
    stmt = fresh.get();
  }
  Error err = Execute(conn, stmt, args);
  bool rows = !err && mysql_stmt_field_count(stmt) > 0;
  int64_t affected = err || rows ? 0 : AffectedRows(mysql_stmt_affected_rows(stmt));
  bool keep = err ? SurvivesRefusal(stmt) : !rows && !mysql_stmt_more_results(stmt);
  if (!keep && !fresh) conn.DropExecStmt(stmt);
  if (keep && fresh) conn.KeepExecStmt(query, std::move(fresh));
  return {affected, err};
}

std::pair<std::unique_ptr<Cursor>, Error> MysqlStmtQuery(MysqlConnection& conn, std::string_view query,
                                                         const Args& args) {
  auto [stmt, err] = Prepare(conn, query);
  if (err) return {nullptr, err};
  if (Error execErr = Execute(conn, stmt.get(), args)) return {nullptr, execErr};
  auto cursor = std::make_unique<MysqlStmtCursor>(conn, std::move(stmt));
  if (Error bindErr = cursor->Bind()) return {nullptr, bindErr};
  return {std::move(cursor), std::nullopt};
}

}  // namespace sqldb
