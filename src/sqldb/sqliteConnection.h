// The "sqlite3" driver's connection: one sqlite3 handle, used by one thread at a time (the pool
// hands each connection to a single user, so SQLite's own locking is not needed).
#pragma once

#include <sqlite3.h>

#include <memory>

#include "sqldb/driver.h"

namespace sqldb {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using UniqueSqlite = std::unique_ptr<sqlite3, SqliteCloser>;
using UniqueSqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteCloser>;

class SqliteConnection : public Connection {
 public:
  explicit SqliteConnection(UniqueSqlite db) : db_(std::move(db)) {}
  ~SqliteConnection() override { FinishCursor(); }

  sqlite3* Handle() const { return db_.get(); }
  Error Fail() const { return std::string(sqlite3_errmsg(db_.get())); }

  Error Ping() override { return std::nullopt; }
  bool Broken() const override { return false; }
  bool LooksAlive() override { return true; }
  bool InTransaction() override { return sqlite3_get_autocommit(db_.get()) == 0; }
  std::string_view BeginStatement() const override { return "BEGIN"; }

 protected:
  std::pair<int64_t, Error> DoExec(std::string_view query, const Args& args) override;
  std::pair<std::unique_ptr<Cursor>, Error> DoQuery(std::string_view query, const Args& args) override;

 private:
  UniqueSqlite db_;
};

// The statements of one text, prepared one at a time so that each sees what the previous ones
// created, each bound to its share of the arguments.
class SqliteStatements {
 public:
  SqliteStatements(SqliteConnection& conn, std::string_view text, const Args& args)
      : conn_(conn), rest_(text), args_(args) {}
  // The next statement, prepared and bound; null after the last one.
  std::pair<UniqueSqliteStmt, Error> Next();
  // Whether another statement follows the one last returned.
  bool More() const;

 private:
  SqliteConnection& conn_;
  std::string_view rest_;
  const Args& args_;
  size_t used_ = 0;  // arguments taken by the statements so far
};

// Steps a statement to its end, dropping any rows.
Error RunToEnd(SqliteConnection& conn, sqlite3_stmt* stmt);

}  // namespace sqldb
