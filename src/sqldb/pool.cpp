/*
 * Keeps a pool of connections in which Get, Put, Close and the setters all work under mu_, and
 * open_ counts idle and in-use connections alike. Get waits on released_, which Put, Close and
 * Reconfigure signal whenever a slot or an idle connection may have appeared. Connections leaving
 * the pool are moved into vectors declared before the lock, so they are destroyed after it is
 * released.
 */
#include "sqldb/pool.h"

namespace sqldb {

std::pair<std::unique_ptr<Connection>, Error> PoolState::Get() {
  std::vector<std::unique_ptr<Connection>> stale;  // closed after the lock is released
  std::unique_lock lock(mu_);
  for (;;) {
    if (closed_) return {nullptr, std::string("sql: database is closed")};
    auto now = Clock::now();
    // Idle connections are taken from the back, the most recently used first; each stale one gives
    // up its slot in open_.
    while (!idle_.empty()) {
      std::unique_ptr<Connection> conn = std::move(idle_.back());
      idle_.pop_back();
      if (!Expired(*conn, now) && conn->LooksAlive()) return {std::move(conn), std::nullopt};
      stale.push_back(std::move(conn));
      --open_;
    }
    // After waking, the loop checks closed_ and the idle list again before counting slots.
    if (maxOpen_ <= 0 || open_ < maxOpen_) break;
    released_.wait(lock);
  }
  // The slot is reserved before unlocking, so concurrent callers cannot pass maxOpen_: with
  // maxOpen_ 2 and open_ 1, this caller takes open_ to 2 and the next one waits.
  ++open_;
  lock.unlock();
  auto [conn, err] = connector_->Connect();
  // A failed connect gives its slot back and wakes one waiter; the unique_lock releases the mutex
  // on return.
  if (err) {
    lock.lock();
    --open_;
    released_.notify_one();
  }
  return {std::move(conn), err};
}

void PoolState::Put(std::unique_ptr<Connection> conn) {
  if (!conn) return;
  conn->FinishCursor();
  // The rollback runs outside the lock; its outcome is not checked here, but a connection still in
  // a transaction is closed below.
  if (!conn->Broken() && conn->InTransaction()) conn->Exec("ROLLBACK", {});
  std::unique_ptr<Connection> discard;  // closed after the lock is released
  std::lock_guard lock(mu_);
  auto now = Clock::now();
  conn->releasedAt = now;
  // With maxIdle_ at 0 or less, the size check always holds, so every returned connection is
  // closed.
  if (closed_ || conn->Broken() || conn->InTransaction() || static_cast<int>(idle_.size()) >= maxIdle_ ||
      Expired(*conn, now)) {
    discard = std::move(conn);
    --open_;
  } else {
    idle_.push_back(std::move(conn));
  }
  released_.notify_one();
}

void PoolState::Close() {
  std::vector<std::unique_ptr<Connection>> idle;
  std::lock_guard lock(mu_);
  closed_ = true;
  // Only idle connections leave open_ here; those in use leave it when Put discards them because
  // closed_ is set.
  open_ -= static_cast<int>(idle_.size());
  idle.swap(idle_);
  released_.notify_all();
}

bool PoolState::Expired(const Connection& conn, Clock::time_point now) const {
  // A limit of zero turns that check off.
  return (maxLifetime_.count() > 0 && now - conn.createdAt >= maxLifetime_) ||
         (maxIdleTime_.count() > 0 && now - conn.releasedAt >= maxIdleTime_);
}

// Applies a change of the limits and closes the idle connections they no longer allow.
void PoolState::Reconfigure(const std::function<void()>& change) {
  std::vector<std::unique_ptr<Connection>> closing;  // closed after the lock is released
  std::lock_guard lock(mu_);
  change();
  auto now = Clock::now();
  for (auto it = idle_.begin(); it != idle_.end();) {
    if (Expired(**it, now)) {
      closing.push_back(std::move(*it));
      it = idle_.erase(it);
    } else {
      ++it;
    }
  }
  // A negative maxIdle_ keeps no idle connection.
  size_t keep = maxIdle_ > 0 ? static_cast<size_t>(maxIdle_) : 0;
  while (idle_.size() > keep) {
    closing.push_back(std::move(idle_.front()));  // the least recently used go first
    idle_.erase(idle_.begin());
  }
  open_ -= static_cast<int>(closing.size());
  released_.notify_all();
}

void PoolState::SetMaxOpen(int n) {
  Reconfigure([&] {
    maxOpen_ = n;
    // With maxIdle_ 5, SetMaxOpen(3) lowers it to 3.
    if (n > 0 && maxIdle_ > n) maxIdle_ = n;  // idle connections count as open ones
  });
}

void PoolState::SetMaxIdle(int n) {
  // SetMaxIdle(10) with maxOpen_ 4 stores 4.
  Reconfigure([&] { maxIdle_ = maxOpen_ > 0 && n > maxOpen_ ? maxOpen_ : n; });
}

void PoolState::SetMaxLifetime(std::chrono::nanoseconds d) {
  Reconfigure([&] { maxLifetime_ = d; });
}

void PoolState::SetMaxIdleTime(std::chrono::nanoseconds d) {
  Reconfigure([&] { maxIdleTime_ = d; });
}

}  // namespace sqldb
