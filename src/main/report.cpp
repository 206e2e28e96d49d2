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
StageCounts* currentTally = &scratchTally;
}  // namespace

StageCounts& Tally() { return *currentTally; }
void SetTally(StageCounts* counts) { currentTally = counts ? counts : &scratchTally; }

void WriteErr(std::string_view text) {
  std::lock_guard<std::mutex> lock(errMu);
  std::fwrite(text.data(), 1, text.size(), stderr);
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

dbIface::DbUserInfo Redacted(dbIface::DbUserInfo user) {
  user.Password.clear();
  user.EmailCode.clear();
  user.PhoneCode.clear();
  return user;
}

dbIface::DbCompanyInfo Redacted(dbIface::DbCompanyInfo company) {
  company.ApiKey.clear();
  return company;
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
