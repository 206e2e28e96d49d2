/*
 * DB is a handle on shared PoolState. Exec and Ping borrow a connection with Get and return it
 * with Put right away; Query instead passes the connection and the pool to the Rows it returns, so
 * the connection stays busy while the rows are read. Acquire wraps a connection in a Conn for
 * several statements on the same connection. Open chooses the connector by driver name and builds
 * the pool state around it.
 */
#include "sqldb/pool.h"

namespace sqldb {

DB::DB(std::shared_ptr<PoolState> state) : state_(std::move(state)) {}

DB::~DB() {
  Close();
}

std::pair<int64_t, Error> DB::Exec(std::string_view query, const Args& args) {
  auto [conn, err] = state_->Get();
  if (err) return {0, err};
  auto result = conn->Exec(query, args);
  // The connection goes back whether or not the statement failed.
  state_->Put(std::move(conn));
  return result;
}

std::pair<Rows, Error> DB::Query(std::string_view query, const Args& args) {
  auto [conn, err] = state_->Get();
  if (err) return {Rows(), err};
  auto [cursor, queryErr] = conn->Query(query, args);
  if (queryErr) {
    // A failed query leaves no rows to hold the connection, so it returns at once.
    state_->Put(std::move(conn));
    return {Rows(), queryErr};
  }
  return {Rows(std::move(cursor), state_, std::move(conn)), std::nullopt};
}

Error DB::Ping() {
  auto [conn, err] = state_->Get();
  if (err) return err;
  Error pingErr = conn->Ping();
  state_->Put(std::move(conn));
  return pingErr;
}

std::pair<std::unique_ptr<Conn>, Error> DB::Acquire() {
  auto [conn, err] = state_->Get();
  if (err) return {nullptr, err};
  // The Conn shares the pool state, so it keeps the pool alive until it gives its connection back.
  return {std::unique_ptr<Conn>(new Conn(state_, std::move(conn))), std::nullopt};
}

void DB::SetMaxOpenConns(int n) {
  state_->SetMaxOpen(n);
}
void DB::SetMaxIdleConns(int n) {
  state_->SetMaxIdle(n);
}
void DB::SetConnMaxLifetime(std::chrono::nanoseconds d) {
  state_->SetMaxLifetime(d);
}
void DB::SetConnMaxIdleTime(std::chrono::nanoseconds d) {
  state_->SetMaxIdleTime(d);
}

const std::string& DB::Driver() const {
  return state_->driver;
}

Error DB::Close() {
  state_->Close();
  // Always reports success.
  return std::nullopt;
}

std::pair<std::shared_ptr<DB>, Error> Open(const std::string& driver, const std::string& dsn) {
  std::pair<std::unique_ptr<Connector>, Error> connector;
  if (driver == "mysql") {
    connector = NewMysqlConnector(dsn);
  } else if (driver == "sqlite3") {
    connector = NewSqliteConnector(dsn);
  } else {
    // Only "mysql" and "sqlite3" are known; any other name fails before a connector is made.
    return {nullptr, "sql: unknown driver \"" + driver + "\" (forgotten import?)"};
  }
  if (connector.second) return {nullptr, connector.second};
  auto state = std::make_shared<PoolState>(driver, std::move(connector.first));
  return {std::shared_ptr<DB>(new DB(std::move(state))), std::nullopt};
}

}  // namespace sqldb
