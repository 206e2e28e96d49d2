// How every stage reads a legacy table: one SELECT, then row by row with a fresh record,
// reporting each failure and never stopping because of one row.
#pragma once

#include <functional>
#include <optional>
#include <string>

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

// Calls onRow for each row in server order. A failure while fetching ends the rows and is
// handled like a failing query.
void EachRow(LegacyRows& rows, const std::function<void(sqldb::Rows&)>& onRow,
             OnQueryFailure onFailure = OnQueryFailure::report, RowsRole role = RowsRole::counted);
void EachRow(sqldb::DB& db, const std::string& statement, const std::function<void(sqldb::Rows&)>& onRow,
             OnQueryFailure onFailure = OnQueryFailure::report);

// The common stage: for each row `decode` fills a fresh record (decoding and transforming it)
// and returns the decoding error, which is reported with the record; then `store` writes the
// record and its error is reported with the record as the call left it.
template <class Rec>
void CopyRows(LegacyRows& rows, const std::function<Error(sqldb::Rows&, Rec&)>& decode,
              const std::function<Error(Rec&)>& store) {
  EachRow(rows, [&](sqldb::Rows& row) {
    Rec rec{};
    Error decodeErr = decode(row, rec);
    printlnErr(decodeErr, rec);
    Error err = store(rec);
    if (!err) Tally().written++;
    printlnErr(err, rec);
  });
}
template <class Rec>
void CopyRows(sqldb::DB& db, const std::string& statement,
              const std::function<Error(sqldb::Rows&, Rec&)>& decode,
              const std::function<Error(Rec&)>& store) {
  LegacyRows rows = Select(db, statement);
  CopyRows<Rec>(rows, decode, store);
}

// Removes every occurrence of c.
void Strip(std::string& text, char c);

}  // namespace importer
