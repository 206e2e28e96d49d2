// What a driver implements for the pool: a connector that opens connections, connections that run
// statements, and cursors over one open result set. Internal to sqldb.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqldb/sqldb.h"

namespace sqldb {

// One column value of the current row as the driver delivers it. Text covers blobs too; the view
// stays valid until the cursor moves.
struct Cell {
  enum class Kind { Null, Int, Float, Text };
  Kind kind = Kind::Null;
  int64_t i = 0;
  double f = 0;
  std::string_view text;
};

class Connection;

class Cursor {
 public:
  explicit Cursor(Connection* conn) : conn_(conn) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  virtual ~Cursor() = default;

  // Moves to the next row; false at the end, on a failure (see Err) or once finished.
  bool Next();
  Error Err() const { return err_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  // The i-th column of the current row (i < Columns().size()).
  virtual Cell At(size_t i) const = 0;
  // Releases the result set so that the connection can run the next statement. Idempotent;
  // derived destructors call it.
  void Finish();

 protected:
  // Driver part of Next: true on a row; false at the end, with err_ set on a failure.
  virtual bool Fetch() = 0;
  // Driver part of Finish: drops the driver's result set.
  virtual void Release() = 0;

  Connection* conn_;
  std::vector<std::string> columns_;
  Error err_;
};

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  virtual ~Connection() = default;

  // A statement first finishes the result set still open on this connection, if any.
  std::pair<int64_t, Error> Exec(std::string_view query, const Args& args);
  std::pair<std::unique_ptr<Cursor>, Error> Query(std::string_view query, const Args& args);
  // Exec with the values written into the statement where that is cheaper (see Conn::ExecInlined).
  std::pair<int64_t, Error> ExecInlined(std::string_view query, const Args& args);
  void FinishCursor();

  virtual Error Ping() = 0;
  // Lost (server gone, killed): the pool must close it instead of keeping it.
  virtual bool Broken() const = 0;
  // A cheap check, without a round trip, that an idle connection is still usable.
  virtual bool LooksAlive() = 0;
  virtual bool InTransaction() = 0;
  virtual std::string_view BeginStatement() const = 0;

  const std::chrono::steady_clock::time_point createdAt = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point releasedAt = createdAt;

 protected:
  virtual std::pair<int64_t, Error> DoExec(std::string_view query, const Args& args) = 0;
  virtual std::pair<std::unique_ptr<Cursor>, Error> DoQuery(std::string_view query, const Args& args) = 0;
  virtual std::pair<int64_t, Error> DoExecInlined(std::string_view query, const Args& args) {
    return DoExec(query, args);
  }

 private:
  friend class Cursor;
  Cursor* cursor_ = nullptr;  // the result set open on this connection
};

// Opens connections to one data source.
class Connector {
 public:
  virtual ~Connector() = default;
  virtual std::pair<std::unique_ptr<Connection>, Error> Connect() = 0;
};

std::pair<std::unique_ptr<Connector>, Error> NewMysqlConnector(std::string_view dsn);
std::pair<std::unique_ptr<Connector>, Error> NewSqliteConnector(std::string_view dsn);

// "sql: expected N arguments, got M"
std::string ArgCountError(size_t expected, size_t got);

}  // namespace sqldb
