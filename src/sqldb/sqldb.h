// The pooled SQL access layer: one small API over MariaDB Connector/C ("mysql") and libsqlite3
// ("sqlite3"). Every connection, statement and result set is owned by an RAII object, and every
// failure comes back as an Error value; nothing here throws for a server or input failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sqldb {

using Error = std::optional<std::string>;

// A value bound to one placeholder. Placeholders are "?" for MySQL and "$N" for SQLite, where the
// N-th distinct name in order of first appearance takes the N-th value.
using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
using Args = std::vector<Value>;

// A destination of Rows::Scan. Plain destinations refuse NULL with a decoding error; the
// std::optional ones take NULL as std::nullopt.
using Dest = std::variant<std::string*, int64_t*, double*, bool*, std::optional<std::string>*,
                          std::optional<int64_t>*, std::optional<double>*>;

class Connection;  // one live connection of a driver (internal)
class Cursor;      // one open result set of a driver (internal)
class PoolState;   // shared state of a pool (internal)

// A streaming result set. It holds its connection until it is exhausted, closed or destroyed;
// the connection then goes back to its pool.
class Rows {
 public:
  Rows();
  Rows(Rows&&) noexcept;
  Rows& operator=(Rows&&) noexcept;
  ~Rows();

  // Moves to the next row; false at the end or on a failure (see Err).
  bool Next();
  // Decodes the current row's columns in order. On the first column that cannot be decoded it
  // returns an error; earlier destinations keep their values, that one and later ones are untouched.
  Error Scan(const std::vector<Dest>& dest);
  template <class... T>
  Error ScanAll(T*... dest) {
    return Scan(std::vector<Dest>{Dest(dest)...});
  }
  // The failure met while fetching, if any.
  Error Err() const;
  std::vector<std::string> Columns() const;
  void Close();

 private:
  friend class DB;
  friend class Conn;
  Rows(std::unique_ptr<Cursor> cursor, std::shared_ptr<PoolState> pool, std::unique_ptr<Connection> conn);
  std::unique_ptr<Cursor> cursor_;
  std::shared_ptr<PoolState> pool_;
  std::unique_ptr<Connection> conn_;  // set when this result set owns the connection
  std::vector<std::string> columns_;
  bool onRow_ = false;
  Error err_;
};

// A connection taken from the pool and kept for a sequence of statements (transactions, batches).
// It returns to the pool when destroyed; an open transaction is rolled back first.
class Conn {
 public:
  Conn(Conn&&) noexcept;
  Conn& operator=(Conn&&) noexcept;
  ~Conn();

  std::pair<int64_t, Error> Exec(std::string_view query, const Args& args = {});
  // Exec in one round trip: MySQL writes the values into the text as literals, escaped by the
  // client library for the connection, and sends it through the text protocol (no prepare);
  // SQLite, where binding costs nothing, binds them as Exec does. For statements that run once
  // with many values (multi-row inserts).
  std::pair<int64_t, Error> ExecInlined(std::string_view query, const Args& args);
  // The result set borrows this connection: finish it before the next statement.
  std::pair<Rows, Error> Query(std::string_view query, const Args& args = {});
  Error Begin();
  Error Commit();
  Error Rollback();
  const std::string& Driver() const;
  // The connection was lost (server gone, killed): every later statement on it fails.
  bool Broken() const;
  // A transaction is open (a failure may have ended the one Begin opened).
  bool InTransaction() const;

 private:
  friend class DB;
  Conn(std::shared_ptr<PoolState> pool, std::unique_ptr<Connection> conn);
  void Release();
  std::shared_ptr<PoolState> pool_;
  std::unique_ptr<Connection> conn_;
};

// A pool of connections to one data source. Thread-safe.
class DB {
 public:
  ~DB();
  DB(const DB&) = delete;
  DB& operator=(const DB&) = delete;

  // Affected rows of the (last) statement. Several statements in one text run in order when the
  // data source allows it (MySQL: multiStatements=true; SQLite: always); the values are consumed
  // by the statements in order.
  std::pair<int64_t, Error> Exec(std::string_view query, const Args& args = {});
  std::pair<Rows, Error> Query(std::string_view query, const Args& args = {});
  // Opens a connection now (Open itself connects to nothing).
  Error Ping();
  std::pair<std::unique_ptr<Conn>, Error> Acquire();

  void SetMaxOpenConns(int n);  // 0 or less: no limit
  void SetMaxIdleConns(int n);  // 0 or less: no idle connection is kept
  void SetConnMaxLifetime(std::chrono::nanoseconds d);  // 0: no limit
  void SetConnMaxIdleTime(std::chrono::nanoseconds d);  // 0: no limit

  const std::string& Driver() const;
  // Closes idle connections; connections in use close when released. Later calls fail.
  Error Close();

 private:
  friend std::pair<std::shared_ptr<DB>, Error> Open(const std::string&, const std::string&);
  explicit DB(std::shared_ptr<PoolState> state);
  std::shared_ptr<PoolState> state_;
};

// Checks the driver name and parses the data-source name; connects to nothing yet.
//   "mysql":   [user[:password]@][tcp(host:port)|unix(/path)]/[dbname][?key=value&...]
//              keys: multiStatements=true, clientFoundRows=true (affected rows count matched rows),
//              timeout / readTimeout / writeTimeout (durations such as 5s); utf8mb4 always.
//   "sqlite3": path[?key=value&...], keys: _foreign_keys=on|off (on every connection of the pool),
//              _busy_timeout=ms (default 5000).
std::pair<std::shared_ptr<DB>, Error> Open(const std::string& driver, const std::string& dsn);

}  // namespace sqldb
