// Writes that run while the stage goes on reading, and whose results come back in order.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <utility>

namespace importer {

// Destination writes run in the background, each on its own connection, up to two at a time:
// the server then works on one while it also works on the other and while the stage reads and
// decodes what comes next. Results go to `done` on the caller's thread in the order the writes
// were submitted, so reports keep their order. Writes must not depend on each other's rows.
template <class Result>
class WriteWindow {
 public:
  static constexpr size_t kWidth = 2;

  explicit WriteWindow(std::function<void(Result)> done) : done_(std::move(done)) {}
  WriteWindow(const WriteWindow&) = delete;
  WriteWindow& operator=(const WriteWindow&) = delete;
  ~WriteWindow() { Drain(); }

  // Starts `write` once fewer than kWidth writes are running (handing the oldest results on).
  void Submit(std::function<Result()> write) {
    while (running_.size() >= kWidth) handOldest();
    running_.push_back(std::async(std::launch::async, std::move(write)));
  }

  // Waits for every write and hands its results on, oldest first.
  void Drain() {
    while (!running_.empty()) handOldest();
  }

 private:
  void handOldest() {
    Result result = running_.front().get();
    running_.pop_front();
    done_(std::move(result));
  }

  std::function<void(Result)> done_;
  std::deque<std::future<Result>> running_;
};

}  // namespace importer
