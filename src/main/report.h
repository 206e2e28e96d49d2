// What a pass writes to standard error: banners and per-record failure reports. Lines are
// written whole, so reports never interleave.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "dbHelper/dbIface/sqlHelper.h"
#include "main/passSummary.h"

namespace importer {

using Error = dbIface::Error;

// Writes `text` to standard error in one piece.
void WriteErr(std::string_view text);
// The current time in banner form followed by `text` (which carries its own line break).
void Banner(std::string_view text);
// An unrecoverable failure of a pass: "panic: <text>" on standard error, then exit status 2.
[[noreturn]] void Abort(const std::string& text);

// JSON of a value as printlnErr shows it: never fails; invalid UTF-8 becomes U+FFFD.
std::string ReportJson(const nlohmann::ordered_json& value);

// Secrets never reach standard error: hashes, codes and API keys are blanked in reports.
dbIface::DbUserInfo Redacted(dbIface::DbUserInfo user);
dbIface::DbCompanyInfo Redacted(dbIface::DbCompanyInfo company);
template <class T>
const T& Redacted(const T& value) {
  return value;
}

// The counters of the stage that is running: reports count as failures, and stages add the
// rows they read and wrote. Outside a stage they count into a scratch tally.
StageCounts& Tally();
void SetTally(StageCounts* counts);

void printlnErrJson(const Error& err, const nlohmann::ordered_json& value);

// When err is set: its text on one line, the value as JSON on the next (null when absent).
template <class T>
void printlnErr(const Error& err, const T& value) {
  if (!err) return;
  nlohmann::ordered_json j;
  if constexpr (dbIface::Record<T>) {
    dbIface::to_json(j, Redacted(value));
  } else {
    j = value;
  }
  printlnErrJson(err, j);
}
inline void printlnErr(const Error& err) { printlnErrJson(err, nullptr); }

}  // namespace importer
