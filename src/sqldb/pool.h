// The shared state of a pool: idle connections, the count of open ones and the limits. Connections
// are opened and closed outside the lock, since both may wait on the network.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sqldb/driver.h"

namespace sqldb {

class PoolState {
 public:
  PoolState(std::string driver, std::unique_ptr<Connector> connector)
      : driver(std::move(driver)), connector_(std::move(connector)) {}

  // An idle connection that still looks usable, or a new one; waits while the open limit is reached.
  std::pair<std::unique_ptr<Connection>, Error> Get();
  // Takes a connection back: rolls back what its user left open, then keeps it idle or closes it.
  void Put(std::unique_ptr<Connection> conn);
  void Close();

  void SetMaxOpen(int n);
  void SetMaxIdle(int n);
  void SetMaxLifetime(std::chrono::nanoseconds d);
  void SetMaxIdleTime(std::chrono::nanoseconds d);

  const std::string driver;

 private:
  using Clock = std::chrono::steady_clock;
  bool Expired(const Connection& conn, Clock::time_point now) const;
  void Reconfigure(const std::function<void()>& change);

  std::unique_ptr<Connector> connector_;
  std::mutex mu_;
  std::condition_variable released_;
  std::vector<std::unique_ptr<Connection>> idle_;  // the most recently used last
  int open_ = 0;                                   // idle and in use
  int maxOpen_ = 0;
  int maxIdle_ = 2;
  std::chrono::nanoseconds maxLifetime_{0};
  std::chrono::nanoseconds maxIdleTime_{0};
  bool closed_ = false;
};

}  // namespace sqldb
