// How every stage reads a legacy table: one SELECT, then row by row with a fresh record,
// reporting each failure and never stopping because of one row.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "main/report.h"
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
template <class Rec>
class ChunkedWrites {
 public:
  // One error per record, in order (a repository's CreateMany, or OneByOne).
  using WriteMany = std::function<std::vector<Error>(std::span<Rec>)>;

  ChunkedWrites(size_t chunkRows, WriteMany write) : chunkRows_(chunkRows), write_(std::move(write)) {
    records_.reserve(chunkRows_);
  }

  void Add(Rec rec, Error decodeErr) {
    if (decodeErr) decoded_.push_back({records_.size(), std::move(decodeErr), rec});
    records_.push_back(std::move(rec));
    if (records_.size() >= chunkRows_) Flush();
  }

  void Flush() {
    if (records_.empty()) return;
    std::vector<Error> errors = write_(records_);
    auto report = decoded_.begin();
    for (size_t i = 0; i < records_.size(); ++i) {
      if (report != decoded_.end() && report->index == i) {
        printlnErr(report->err, report->record);
        ++report;
      }
      if (!errors[i]) Tally().written++;
      printlnErr(errors[i], records_[i]);
    }
    records_.clear();
    decoded_.clear();
  }

 private:
  struct DecodeReport {
    size_t index;
    Error err;
    Rec record;  // as decoded, before the write filled it in
  };
  size_t chunkRows_;
  WriteMany write_;
  std::vector<Rec> records_;
  std::vector<DecodeReport> decoded_;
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
// and returns the decoding error; the records are written `chunkRows` at a time, and each
// row's errors are reported as ChunkedWrites says.
template <class Rec>
void CopyRows(LegacyRows& rows, size_t chunkRows, const std::function<Error(sqldb::Rows&, Rec&)>& decode,
              typename ChunkedWrites<Rec>::WriteMany write) {
  ChunkedWrites<Rec> pending(chunkRows, std::move(write));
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
              typename ChunkedWrites<Rec>::WriteMany write) {
  LegacyRows rows = Select(db, statement);
  CopyRows<Rec>(rows, chunkRows, decode, std::move(write));
}

// Removes every occurrence of c.
void Strip(std::string& text, char c);

}  // namespace importer
