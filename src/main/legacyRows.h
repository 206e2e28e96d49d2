// How every stage reads a legacy table: one SELECT, then row by row with a fresh record,
// reporting each failure and never stopping because of one row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "main/report.h"
#include "main/writeWindow.h"
#include "sqldb/sqldb.h"

namespace importer {

// What a failing legacy query does: most stages report it and go on as if the table were
// empty; the stages whose later work depends on the whole table stop the process.
enum class OnQueryFailure { report, abort };

// The rows of one legacy SELECT; std::nullopt when the query failed (already reported).
using LegacyRows = std::optional<sqldb::Rows>;

LegacyRows Select(sqldb::DB& db, const std::string& statement,
                  OnQueryFailure onFailure = OnQueryFailure::report);

// Whether a table's rows are the stage's own (counted as read in the pass summary) or only
// a lookup the stage needs.
enum class RowsRole { counted, lookup };

// Calls onRow for each row in server order, then `afterRows` (work the rows left pending). A
// failure while fetching ends the rows and is handled, after `afterRows`, like a failing query.
void EachRow(LegacyRows& rows, const std::function<void(sqldb::Rows&)>& onRow,
             OnQueryFailure onFailure = OnQueryFailure::report, RowsRole role = RowsRole::counted,
             const std::function<void()>& afterRows = {});
void EachRow(sqldb::DB& db, const std::string& statement, const std::function<void(sqldb::Rows&)>& onRow,
             OnQueryFailure onFailure = OnQueryFailure::report);

// Records decoded from legacy rows wait here to be written a chunk at a time. A flush writes
// them with one batch call and then reports, row by row in read order, exactly what writing
// them one at a time reports: the decoding error with the record as decoded, then the write's
// error with the record as the write left it.
//
// Given a conflict key (what makes two rows collide, such as a unique key), chunks are written
// in the background while the next ones are read (WriteWindow); a chunk that shares a key with
// one still being written waits for it, so every row meets the same rows before it as when the
// chunks are written one after the other. The write must then be safe to run on two threads.
template <class Rec>
class ChunkedWrites {
 public:
  // One error per record, in order (a repository's CreateMany, or OneByOne).
  using WriteMany = std::function<std::vector<Error>(std::span<Rec>)>;
  using ConflictKey = std::function<uint64_t(const Rec&)>;

  ChunkedWrites(size_t chunkRows, WriteMany write, ConflictKey key = {})
      : chunkRows_(chunkRows), write_(std::move(write)), key_(std::move(key)) {
    records_.reserve(chunkRows_);
  }

  void Add(Rec rec, Error decodeErr) {
    if (decodeErr) decoded_.push_back({records_.size(), std::move(decodeErr), rec});
    records_.push_back(std::move(rec));
    if (records_.size() >= chunkRows_) submit();
  }

  // Writes what is pending and reports every chunk not yet reported.
  void Flush() {
    submit();
    window_.Drain();
  }

 private:
  struct DecodeReport {
    size_t index;
    Error err;
    Rec record;  // as decoded, before the write filled it in
  };
  struct Chunk {
    std::vector<Rec> records;
    std::vector<DecodeReport> decoded;
    std::vector<Error> errors;
  };

  void submit() {
    if (records_.empty()) return;
    Chunk chunk{std::move(records_), std::move(decoded_), {}};
    records_.clear();
    records_.reserve(chunkRows_);
    decoded_.clear();
    if (!key_) {
      chunk.errors = write_(chunk.records);
      report(chunk);
      return;
    }
    std::unordered_set<uint64_t> keys;
    for (const Rec& rec : chunk.records) keys.insert(key_(rec));
    for (const auto& running : runningKeys_) {
      if (std::none_of(keys.begin(), keys.end(), [&](uint64_t k) { return running.contains(k); })) continue;
      window_.Drain();
      break;
    }
    runningKeys_.push_back(std::move(keys));
    window_.Submit([this, chunk = std::move(chunk)]() mutable {
      chunk.errors = write_(chunk.records);
      return std::move(chunk);
    });
  }

  void report(const Chunk& chunk) {
    auto decoded = chunk.decoded.begin();
    for (size_t i = 0; i < chunk.records.size(); ++i) {
      if (decoded != chunk.decoded.end() && decoded->index == i) {
        printlnErr(decoded->err, decoded->record);
        ++decoded;
      }
      if (!chunk.errors[i]) Tally().written++;
      printlnErr(chunk.errors[i], chunk.records[i]);
    }
  }

  size_t chunkRows_;
  WriteMany write_;
  ConflictKey key_;
  std::vector<Rec> records_;
  std::vector<DecodeReport> decoded_;
  std::deque<std::unordered_set<uint64_t>> runningKeys_;  // of the chunks in the window, oldest first
  WriteWindow<Chunk> window_{[this](Chunk chunk) {        // last: its writes end first
    runningKeys_.pop_front();
    report(chunk);
  }};
};

// A single-record write as a WriteMany: each record on its own, in order.
template <class Rec>
typename ChunkedWrites<Rec>::WriteMany OneByOne(std::function<Error(Rec&)> write) {
  return [write = std::move(write)](std::span<Rec> records) {
    std::vector<Error> errors;
    errors.reserve(records.size());
    for (Rec& rec : records) errors.push_back(write(rec));
    return errors;
  };
}

// The common stage: for each row `decode` fills a fresh record (decoding and transforming it)
// and returns the decoding error; the records are written `chunkRows` at a time (in the
// background when a conflict key is given), and each row's errors are reported as ChunkedWrites
// says.
template <class Rec>
void CopyRows(LegacyRows& rows, size_t chunkRows, const std::function<Error(sqldb::Rows&, Rec&)>& decode,
              typename ChunkedWrites<Rec>::WriteMany write,
              typename ChunkedWrites<Rec>::ConflictKey key = {}) {
  ChunkedWrites<Rec> pending(chunkRows, std::move(write), std::move(key));
  EachRow(
      rows,
      [&](sqldb::Rows& row) {
        Rec rec{};
        Error decodeErr = decode(row, rec);
        pending.Add(std::move(rec), std::move(decodeErr));
      },
      OnQueryFailure::report, RowsRole::counted, [&] { pending.Flush(); });
}
template <class Rec>
void CopyRows(sqldb::DB& db, const std::string& statement, size_t chunkRows,
              const std::function<Error(sqldb::Rows&, Rec&)>& decode,
              typename ChunkedWrites<Rec>::WriteMany write,
              typename ChunkedWrites<Rec>::ConflictKey key = {}) {
  LegacyRows rows = Select(db, statement);
  CopyRows<Rec>(rows, chunkRows, decode, std::move(write), std::move(key));
}

// Removes every occurrence of c.
void Strip(std::string& text, char c);

}  // namespace importer
