/*
 * Pairs a driver cursor with the pool connection it reads from and hands that connection back as
 * soon as the rows end or are closed. The error and column names are copied out, so Err and
 * Columns still answer after Close.
 */
#include "sqldb/convert.h"
#include "sqldb/pool.h"

namespace sqldb {

Rows::Rows() = default;

Rows::Rows(std::unique_ptr<Cursor> cursor, std::shared_ptr<PoolState> pool, std::unique_ptr<Connection> conn)
    : cursor_(std::move(cursor)), pool_(std::move(pool)), conn_(std::move(conn)) {
  if (cursor_) columns_ = cursor_->Columns();
}

Rows::Rows(Rows&& other) noexcept = default;

Rows& Rows::operator=(Rows&& other) noexcept {
  if (this != &other) {
    // The target's own cursor and connection are released before it takes the other's.
    Close();
    cursor_ = std::move(other.cursor_);
    pool_ = std::move(other.pool_);
    conn_ = std::move(other.conn_);
    columns_ = std::move(other.columns_);
    // The source is left with no cursor and no connection, so its destructor returns nothing to
    // the pool.
    onRow_ = std::exchange(other.onRow_, false);
    err_ = std::move(other.err_);
  }
  return *this;
}

// The cursor goes before the connection it reads from.
Rows::~Rows() {
  Close();
}

bool Rows::Next() {
  // After Close, cursor_ is null, so further calls return false and keep the recorded error.
  onRow_ = cursor_ && cursor_->Next();
  if (!onRow_ && cursor_) {
    err_ = cursor_->Err();
    Close();  // the connection can serve others while the caller looks at the outcome
  }
  return onRow_;
}

Error Rows::Scan(const std::vector<Dest>& dest) {
  if (!cursor_) return std::string("sql: Rows are closed");
  if (!onRow_) return std::string("sql: Scan called without calling Next");
  if (dest.size() != columns_.size()) {
    return "sql: expected " + std::to_string(columns_.size()) + " destination arguments in Scan, not " +
           std::to_string(dest.size());
  }
  for (size_t i = 0; i < dest.size(); ++i) {
    if (Error err = ConvertCell(cursor_->At(i), dest[i])) return ScanError(i, columns_[i], *err);
  }
  return std::nullopt;
}

Error Rows::Err() const {
  return err_;
}

std::vector<std::string> Rows::Columns() const {
  return columns_;
}

void Rows::Close() {
  onRow_ = false;
  // The cursor goes first because it holds a reference to the connection that Put may close; conn_
  // is null when the connection belongs to a Conn.
  cursor_.reset();
  if (conn_) pool_->Put(std::move(conn_));
}

}  // namespace sqldb
