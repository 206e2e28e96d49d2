/*
 * Runs SQL text on one SQLite handle for the generic connection interface. DoExec and DoQuery both
 * walk the text with SqliteStatements, which prepares and binds one statement at a time. DoExec
 * steps every statement to its end and reports the change count of the last one. DoQuery runs
 * every statement but the last to its end and wraps the last, unstepped, in a SqliteCursor. The
 * cursor owns that statement, produces rows through the base class's Fetch and Release hooks, and
 * turns step failures into the connection's error message.
 */
#include "sqldb/sqliteConnection.h"

#include <vector>

namespace sqldb {

namespace {

class SqliteCursor : public Cursor {
 public:
  // A null statement, from text that holds no statement, yields a cursor with no columns whose
  // Fetch returns false at once.
  SqliteCursor(SqliteConnection& conn, UniqueSqliteStmt stmt)
      : Cursor(&conn), sqlite_(conn), stmt_(std::move(stmt)) {
    if (!stmt_) return;
    int n = sqlite3_column_count(stmt_.get());
    for (int i = 0; i < n; ++i) columns_.emplace_back(sqlite3_column_name(stmt_.get(), i));
  }
  ~SqliteCursor() override { Finish(); }

  // Picks the cell kind from the storage class of this row's value; NULL and any other class leave
  // a default Cell. Text and blob cells are views into SQLite's row buffer, so they are valid only
  // until the next step or until the statement is freed.
  Cell At(size_t i) const override {
    Cell cell;
    int col = static_cast<int>(i);
    switch (sqlite3_column_type(stmt_.get(), col)) {
      case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Int;
        cell.i = sqlite3_column_int64(stmt_.get(), col);
        break;
      case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Float;
        cell.f = sqlite3_column_double(stmt_.get(), col);
        break;
      case SQLITE_TEXT:
        cell.kind = Cell::Kind::Text;
        cell.text = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col)),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), col)));
        break;
      // Blobs come back as Text cells holding the raw bytes; a zero-length blob gives a null
      // pointer, so its view stays empty.
      case SQLITE_BLOB: {
        cell.kind = Cell::Kind::Text;
        const void* data = sqlite3_column_blob(stmt_.get(), col);
        size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), col));
        if (data) cell.text = std::string_view(static_cast<const char*>(data), size);
        break;
      }
      default:
        break;
    }
    return cell;
  }

 protected:
  // SQLITE_DONE ends the rows with no error; any other code besides SQLITE_ROW also ends them, but
  // first stores the connection's message in err_.
  bool Fetch() override {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) err_ = sqlite_.Fail();
    return false;
  }
  // Frees the statement at once, after which Fetch returns false.
  void Release() override { stmt_.reset(); }

 private:
  SqliteConnection& sqlite_;
  UniqueSqliteStmt stmt_;
};

}  // namespace

// Only the last statement's count is returned: an INSERT of 3 rows followed by a SELECT gives 0,
// not 3.
std::pair<int64_t, Error> SqliteConnection::DoExec(std::string_view query, const Args& args) {
  SqliteStatements statements(*this, query, args);
  int64_t affected = 0;
  for (;;) {
    auto [stmt, err] = statements.Next();
    // A prepare, bind or argument-count failure returns 0 even though statements already run keep
    // their effects.
    if (err) return {0, err};
    if (!stmt) return {affected, std::nullopt};
    // sqlite3_changes keeps the count of the last data change, which a SELECT or DDL statement
    // does not reset.
    sqlite3_int64 before = sqlite3_total_changes64(Handle());
    if (Error runErr = RunToEnd(*this, stmt.get())) return {0, runErr};
    // Example: an INSERT of two rows raises the total by 2, so the count is 2; a following CREATE
    // TABLE leaves the total equal, so it reports 0 rather than the stale 2.
    affected = sqlite3_total_changes64(Handle()) == before ? 0 : sqlite3_changes64(Handle());
  }
}

// Statements before the last run to their end; the last one's rows are streamed.
std::pair<std::unique_ptr<Cursor>, Error> SqliteConnection::DoQuery(std::string_view query,
                                                                    const Args& args) {
  SqliteStatements statements(*this, query, args);
  for (;;) {
    auto [stmt, err] = statements.Next();
    if (err) return {nullptr, err};
    // Empty or filler-only text gives a null statement, which still becomes a cursor, one with no
    // columns and no rows.
    if (!stmt || !statements.More())
      return {std::make_unique<SqliteCursor>(*this, std::move(stmt)), std::nullopt};
    if (Error runErr = RunToEnd(*this, stmt.get())) return {nullptr, runErr};
  }
}

}  // namespace sqldb
