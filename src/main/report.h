// What a pass writes to standard error: banners and per-record failure reports. Lines are
// written whole, so reports never interleave.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Secrets never reach standard error: hashes, codes and API keys are blanked in reports, and
// the values blanked are masked in the error text too (a duplicate-key error quotes the key).
template <class T>
struct Redaction {
  T value;
  std::vector<std::string> secrets;  // what was blanked
};
Redaction<dbIface::DbUserInfo> Redacted(dbIface::DbUserInfo user);
Redaction<dbIface::DbCompanyInfo> Redacted(dbIface::DbCompanyInfo company);
template <class T>
Redaction<T> Redacted(const T& value) {
  return {value, {}};
}
// `text` with each occurrence of every non-empty secret replaced by "***".
std::string Masked(std::string text, const std::vector<std::string>& secrets);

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
    auto redacted = Redacted(value);
    dbIface::to_json(j, redacted.value);
    printlnErrJson(Masked(*err, redacted.secrets), j);
  } else {
    j = value;
    printlnErrJson(err, j);
  }
}
inline void printlnErr(const Error& err) { printlnErrJson(err, nullptr); }

}  // namespace importer
