/*
 * Conn holds one driver Connection taken out of the pool for exclusive use and hands it back
 * through PoolState::Put when released, destroyed or overwritten by a move. A moved-from or
 * released Conn has a null conn_, so each statement method returns the "connection is already
 * closed" error instead of touching the driver. Transactions are plain statements: Begin runs the
 * driver's own begin statement, and Commit and Rollback go through Exec.
 */
#include "sqldb/pool.h"

namespace sqldb {

namespace {

const Error kConnDone = std::string("sql: connection is already closed");

}  // namespace

Conn::Conn(std::shared_ptr<PoolState> pool, std::unique_ptr<Connection> conn)
    : pool_(std::move(pool)), conn_(std::move(conn)) {}

Conn::Conn(Conn&& other) noexcept = default;

Conn& Conn::operator=(Conn&& other) noexcept {
  if (this != &other) {
    // The connection held now goes back to the pool first; overwriting conn_ without this would
    // drop it without returning it.
    Release();
    pool_ = std::move(other.pool_);
    conn_ = std::move(other.conn_);
  }
  return *this;
}

Conn::~Conn() {
  Release();
}

// The pool rolls back a transaction left open.
void Conn::Release() {
  // conn_ is null after a move or an earlier release, so calling Release twice returns the
  // connection only once.
  if (conn_) pool_->Put(std::move(conn_));
}

std::pair<int64_t, Error> Conn::Exec(std::string_view query, const Args& args) {
  if (!conn_) return {0, kConnDone};
  return conn_->Exec(query, args);
}

std::pair<int64_t, Error> Conn::ExecInlined(std::string_view query, const Args& args) {
  if (!conn_) return {0, kConnDone};
  return conn_->ExecInlined(query, args);
}

std::pair<Rows, Error> Conn::Query(std::string_view query, const Args& args) {
  if (!conn_) return {Rows(), kConnDone};
  auto [cursor, err] = conn_->Query(query, args);
  if (err) return {Rows(), err};
  // Rows gets no pool and no connection, so reading it to the end does not hand the connection
  // back; it stays with this Conn.
  return {Rows(std::move(cursor), nullptr, nullptr), std::nullopt};
}

Error Conn::Begin() {
  if (!conn_) return kConnDone;
  return conn_->Exec(conn_->BeginStatement(), {}).second;
}

Error Conn::Commit() {
  return Exec("COMMIT").second;
}

Error Conn::Rollback() {
  return Exec("ROLLBACK").second;
}

bool Conn::Broken() const {
  return !conn_ || conn_->Broken();
}

bool Conn::InTransaction() const {
  // A released or lost connection counts as outside a transaction without asking the driver.
  return conn_ && !conn_->Broken() && conn_->InTransaction();
}

const std::string& Conn::Driver() const {
  return pool_->driver;
}

}  // namespace sqldb
