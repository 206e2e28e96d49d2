/*
 * Holds the query and row-loop helpers behind the stages. Select runs the statement and passes a
 * failure to Fail, which aborts or reports it as asked. EachRow counts, visits and closes the
 * rows, then runs afterRows, and only then handles any fetch error.
 */
#include "main/legacyRows.h"

#include <algorithm>

namespace importer {

namespace {

void Fail(const Error& err, OnQueryFailure onFailure) {
  if (onFailure == OnQueryFailure::abort) Abort(*err);
  printlnErr(err);
}

}  // namespace

LegacyRows Select(sqldb::DB& db, const std::string& statement, OnQueryFailure onFailure) {
  auto [rows, err] = db.Query(statement);
  if (err) {
    Fail(err, onFailure);
    return std::nullopt;
  }
  return std::move(rows);
}

void EachRow(LegacyRows& rows, const std::function<void(sqldb::Rows&)>& onRow, OnQueryFailure onFailure,
             RowsRole role, const std::function<void()>& afterRows) {
  if (!rows) return;
  while (rows->Next()) {
    if (role == RowsRole::counted) Tally().read++;
    onRow(*rows);
  }
  Error err = rows->Err();
  rows->Close();
  // afterRows comes first so that chunks still pending are flushed before a fetch error is
  // handled, even with abort.
  if (afterRows) afterRows();
  if (err) Fail(err, onFailure);
}

void EachRow(sqldb::DB& db, const std::string& statement, const std::function<void(sqldb::Rows&)>& onRow,
             OnQueryFailure onFailure) {
  LegacyRows rows = Select(db, statement, onFailure);
  EachRow(rows, onRow, onFailure);
}

// Erase-remove: remove packs the kept characters to the front, and erase cuts off the tail.
void Strip(std::string& text, char c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

}  // namespace importer
