#include "dbHelper/insertRows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "dbHelper/sqlText.h"

namespace dbHelper {

namespace {

using dbIface::Error;

// Placeholders per statement: below SQLite's 32766 and MySQL's 65535.
constexpr size_t kMaxPlaceholders = 30000;
// Bytes of values per statement, so that a statement with its values written in stays far
// below the smallest packet limit a server is likely to have.
constexpr size_t kMaxValueBytes = 1 << 20;

size_t ValueBytes(const sqldb::Args& row) {
  size_t bytes = 0;
  for (const auto& value : row)
    bytes += 8 + (std::holds_alternative<std::string>(value) ? std::get<std::string>(value).size() : 0);
  return bytes;
}

class RowInserter {
 public:
  RowInserter(sqldb::DB& db, const std::string& head, const std::vector<sqldb::Args>& rows,
              const std::vector<bool>& alone)
      : db_(db),
        head_(head),
        rows_(rows),
        alone_(alone),
        errors_(rows.size()),
        locate_(db.Driver() == "mysql") {
    size_t width = rows.empty() ? 1 : std::max<size_t>(rows[0].size(), 1);
    rowPlaceholders_ = PlaceholderList(width);
    maxRows_ = std::max<size_t>(kMaxPlaceholders / width, 1);
  }

  std::vector<Error> Run() && {
    for (size_t begin = 0, end = 0; begin < rows_.size(); begin = end) {
      end = pieceEnd(begin);
      if (end - begin > 1 && inTransaction(begin, end)) continue;
      // The transaction was lost with what it held: the same rows again, each statement
      // committing on its own, so that nothing is reported written that is not.
      std::fill(errors_.begin() + begin, errors_.begin() + end, std::nullopt);
      insert(begin, end);
    }
    return std::move(errors_);
  }

 private:
  // The end of the statement-sized piece of rows starting at `begin`.
  size_t pieceEnd(size_t begin) const {
    size_t end = begin, bytes = 0;
    while (end < rows_.size() && end - begin < maxRows_) {
      bytes += ValueBytes(rows_[end]);
      if (bytes > kMaxValueBytes && end > begin) break;
      ++end;
    }
    return end;
  }

  // Rows [begin, end) in one transaction: one commit for all of them. False when the transaction
  // ended before its commit was confirmed (lost connection, a failure that ends transactions).
  bool inTransaction(size_t begin, size_t end) {
    if (!connected() || conn_->Begin()) return false;
    size_t refusedBefore = refused_;
    transaction_ = true;
    insert(begin, end);
    transaction_ = false;
    if (lost_) {
      lost_ = false;
      refused_ = refusedBefore;
      conn_->Rollback();
      return false;
    }
    return !conn_->Commit();
  }

  // Rows [begin, end) in order. When the server refuses a statement and names the row that
  // failed, the rows before it went in and were undone with the statement, so they go in again
  // together, that row gets its own statement, and the rest goes on; when it names none, each
  // half is inserted on its own, down to single rows. Every row thus ends in a statement that
  // succeeds or in its own one-row statement, in the order of `rows`.
  void insert(size_t begin, size_t end) {
    while (begin < end && !lost_) {
      size_t stop = statementEnd(begin, std::min(end, begin + statementRows(begin)));
      Error err = statement(begin, stop);
      if (lost_) return;
      if (!err) {
        begin = stop;
        continue;
      }
      if (!conn_) {  // no connection to be had: each of these rows would meet the same error
        std::fill(errors_.begin() + begin, errors_.begin() + stop, err);
        refused_ += stop - begin;
        begin = stop;
        continue;
      }
      if (stop - begin == 1) {
        errors_[begin] = std::move(err);
        if (!isAlone(begin)) ++refused_;  // a refusal foreseen costs no other row
        begin = stop;
        continue;
      }
      std::optional<size_t> failed = failedRow(stop - begin);
      if (!failed) {
        size_t middle = begin + (stop - begin) / 2;
        insert(begin, middle);
        insert(middle, stop);
        begin = stop;
        continue;
      }
      size_t bad = begin + *failed;
      if (bad > begin && statement(begin, bad)) insert(begin, bad);
      insert(bad, bad + 1);
      begin = bad + 1;
    }
  }

  // `stop`, or sooner where a row that goes alone begins or ends the statement.
  size_t statementEnd(size_t begin, size_t stop) const {
    if (isAlone(begin)) return begin + 1;
    for (size_t i = begin + 1; i < stop; ++i)
      if (isAlone(i)) return i;
    return stop;
  }
  bool isAlone(size_t i) const { return i < alone_.size() && alone_[i]; }

  // Rows for the next statement starting at row `at`. A refused statement is undone with all the
  // rows before the refused one, which then go in again: with refusals as frequent as they have
  // been so far, shorter statements waste less than the round trips they add. Roughly, a
  // statement costs as much as inserting and undoing 4 rows, and the best length balances
  // statements per row against rows undone per refusal: sqrt(2 * 4 / share of refused rows).
  size_t statementRows(size_t at) const {
    if (refused_ == 0) return maxRows_;
    double share = static_cast<double>(refused_) / static_cast<double>(std::max<size_t>(at, 1));
    auto rows = static_cast<size_t>(std::sqrt(8.0 / share));
    return std::clamp<size_t>(rows, 8, maxRows_);
  }

  Error statement(size_t begin, size_t end) {
    std::string text = head_;
    text.reserve(head_.size() + (end - begin) * (rowPlaceholders_.size() + 2));
    sqldb::Args args;
    for (size_t i = begin; i < end; ++i) {
      if (i != begin) text += ", ";
      text += rowPlaceholders_;
      args.insert(args.end(), rows_[i].begin(), rows_[i].end());
    }
    if (!transaction_ && !connected()) return acquireError_;
    // A single row is the statement a single insert runs; more go in with their values inlined.
    Error err = (end - begin == 1 ? conn_->Exec(text, args) : conn_->ExecInlined(text, args)).second;
    if (err && transaction_ && !conn_->InTransaction()) lost_ = true;
    return err;
  }

  // The 0-based row of the last failed statement of `count` rows that the server named (MariaDB
  // keeps it as ROW_NUMBER in the statement's diagnostics); none when it named none or cannot.
  std::optional<size_t> failedRow(size_t count) {
    if (!locate_ || !conn_ || conn_->Broken()) return std::nullopt;
    if (conn_->Exec("GET DIAGNOSTICS CONDITION 1 @failed_row = ROW_NUMBER").second) {
      locate_ = false;  // a server without ROW_NUMBER: halving only
      return std::nullopt;
    }
    auto [rows, err] = conn_->Query("SELECT @failed_row");
    int64_t row = 0;
    if (err || !rows.Next() || rows.ScanAll(&row)) return std::nullopt;
    rows.Close();
    if (row < 1 || static_cast<size_t>(row) > count) return std::nullopt;
    return static_cast<size_t>(row - 1);
  }

  // A sound connection, taken anew when the last one broke.
  bool connected() {
    if (conn_ && !conn_->Broken()) return true;
    conn_.reset();
    auto [conn, err] = db_.Acquire();
    acquireError_ = err;
    conn_ = std::move(conn);
    return !err;
  }

  sqldb::DB& db_;
  const std::string& head_;
  const std::vector<sqldb::Args>& rows_;
  const std::vector<bool>& alone_;
  std::vector<Error> errors_;
  bool locate_;
  std::unique_ptr<sqldb::Conn> conn_;  // kept for the transaction and the diagnostics
  Error acquireError_;
  bool transaction_ = false;  // statements run inside the chunk's transaction
  bool lost_ = false;         // that transaction ended before its commit
  size_t refused_ = 0;        // rows refused so far that were not expected to be
  std::string rowPlaceholders_;
  size_t maxRows_;
};

}  // namespace

std::vector<Error> InsertRows(sqldb::DB& db, const std::string& head, const std::vector<sqldb::Args>& rows,
                              const std::vector<bool>& alone) {
  return RowInserter(db, head, rows, alone).Run();
}

}  // namespace dbHelper
