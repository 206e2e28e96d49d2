/*
 * Sends everything a pass writes to standard error through one mutex. A swappable pointer sends
 * failure counts to the running stage. Secrets are blanked from records and masked in error text
 * before a report is printed as an error line followed by a JSON line.
 */
#include "main/report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "environment/timeText.h"

namespace importer {

namespace {
std::mutex errMu;
StageCounts scratchTally;
// Never null: SetTally(nullptr) points it back at the scratch counters, so Tally() works outside a
// stage.
StageCounts* currentTally = &scratchTally;
}  // namespace

StageCounts& Tally() { return *currentTally; }
void SetTally(StageCounts* counts) { currentTally = counts ? counts : &scratchTally; }

void WriteErr(std::string_view text) {
  std::lock_guard<std::mutex> lock(errMu);
  std::fwrite(text.data(), 1, text.size(), stderr);
  // Flushed on every write, since Abort ends the process with _Exit, which does not flush streams.
  std::fflush(stderr);
}

void Banner(std::string_view text) {
  auto now = std::chrono::system_clock::now();
  auto up = std::chrono::steady_clock::now() - environment::ProcessStart();
  std::string line = environment::BannerTime(now, up);
  line += text;
  WriteErr(line);
}

void Abort(const std::string& text) {
  WriteErr("panic: " + text + "\n");
  std::_Exit(2);
}

std::string ReportJson(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Redaction<dbIface::DbUserInfo> Redacted(dbIface::DbUserInfo user) {
  std::vector<std::string> secrets = {std::move(user.Password), std::move(user.EmailCode),
                                      std::move(user.PhoneCode)};
  user.Password.clear();
  user.EmailCode.clear();
  user.PhoneCode.clear();
  return {std::move(user), std::move(secrets)};
}

Redaction<dbIface::DbCompanyInfo> Redacted(dbIface::DbCompanyInfo company) {
  std::vector<std::string> secrets = {std::move(company.ApiKey)};
  company.ApiKey.clear();
  return {std::move(company), std::move(secrets)};
}

std::string Masked(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    // The search resumes three bytes past a match, just after the inserted "***", so "key abc abc"
    // with the secret "abc" becomes "key *** ***".
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
      text.replace(at, secret.size(), "***");
  }
  return text;
}

void printlnErrJson(const Error& err, const nlohmann::ordered_json& value) {
  if (!err) return;
  Tally().failed++;
  std::string text = *err;
  text += '\n';
  text += ReportJson(value);
  text += '\n';
  WriteErr(text);
}

}  // namespace importer
