/*
 * Builds and runs one importer pass for the end-to-end tests and reads back what it left.
 * WriteConfig points the destination at the given server prefix plus kDestination, and LoadLegacy
 * fills the legacy databases from the fixture SQL; RunImporter then starts the built binary with
 * that configuration. Sections splits the run's standard error at timestamped banner lines, and
 * Section::Reports reads each section's lines as error/JSON pairs. Ids must be built after a run,
 * because it reads importlog to swap new ids for readable names in query rows and JSON.
 */
#include "importer/e2e.h"

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "support/testEnv.h"

namespace e2e {

std::string WriteConfig(const std::string& dsnPrefix, const Settings& settings) {
  std::string dir = testsupport::TempDir();
  std::string server = dsnPrefix;  // "user:pass@tcp(host:port)/"
  std::string ini = "[LOG]\nPATH=" + dir + "/importer.log\nLEVEL=debug\n\n";
  ini += "[DB]\nDRIVER=mysql\nPATH=" + server + kDestination + "\n\n";
  // An empty legacyPrefix puts the legacy databases on the same server as the destination.
  ini += "[DB_IMPORT]\nDRIVER=mysql\nPATH=" + (settings.legacyPrefix.empty() ? server : settings.legacyPrefix) + "\n";
  ini += "SUPER_ADMIN_USER_ID=" + settings.superAdmins + "\n";
  // Optional keys are written only when set, so the importer otherwise falls back to its own
  // defaults.
  if (!settings.resetPassword.empty()) ini += "RESET_PASSWORD=" + settings.resetPassword + "\n";
  if (!settings.chunkRows.empty()) ini += "CHUNK_ROWS=" + settings.chunkRows + "\n";
  ini += "\n[SYNC]\nPERIOD=" + settings.period + "\n";
  std::string path = dir + "/importer.ini";
  testsupport::WriteFile(path, ini);
  return path;
}

void LoadLegacy(const std::string& dsnPrefix, bool withRows) {
  std::string fixtures = std::string(AUTH_SOURCE_DIR) + "/tests/fixtures/";
  std::string sql = testsupport::ReadFile(fixtures + "legacy_schema.sql");
  ASSERT_FALSE(sql.empty());
  if (withRows) sql += "\n" + testsupport::ReadFile(fixtures + "legacy_rows.sql");
  testsupport::ExecOnServer(dsnPrefix, sql);
}

testsupport::ProcessResult RunImporter(const std::string& configPath) {
  return testsupport::RunProcess({testsupport::ImporterPath(), "-c", configPath});
}

// Group 1 is the optional fraction, which must end in a nonzero digit; group 2 is everything after
// the nine-digit "m=+" value, e.g. " Start import Users".
bool IsBannerTime(const std::string& line, std::string* rest) {
  // 2024-03-01 10:20:30.5 +0300 MSK m=+0.012345678<text>
  static const std::regex banner(
      R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(\.\d*[1-9])? [+-]\d{4} \S+ m=\+\d+\.\d{9}(.*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, banner)) return false;
  if (rest) *rest = m[2];
  return true;
}

std::vector<Section> Sections(const std::string& stderrText) {
  // Starts with one unnamed section, so lines before the first banner have somewhere to go.
  std::vector<Section> sections(1);
  for (const auto& line : testsupport::Lines(stderrText)) {
    std::string rest;
    if (!IsBannerTime(line, &rest)) {
      sections.back().lines.push_back(line);
    } else if (rest.size() > 1 && rest.find_first_not_of("0123456789", 1) == std::string::npos) {
      sections.back().progress.push_back(rest.substr(1));
    } else {
      // Drops the separator character; a bare banner with no text opens a section named "".
      sections.push_back(Section{rest.substr(rest.empty() ? 0 : 1), {}, {}});
    }
  }
  return sections;
}

const Section& SectionOf(const std::vector<Section>& sections, const std::string& banner) {
  for (const auto& s : sections)
    if (s.banner == banner) return s;
  ADD_FAILURE() << "no banner \"" << banner << "\"";
  // The static empty Section keeps the returned reference valid after the failure is recorded.
  static const Section none;
  return none;
}

std::vector<Report> Section::Reports() const {
  std::vector<Report> reports;
  if (lines.size() % 2 != 0) ADD_FAILURE() << "odd number of report lines after \"" << banner << "\"";
  // Stops before an unpaired last line, so that line is reported above but never parsed.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    // Parses without exceptions; a discarded value is still pushed, so the report count stays
    // intact.
    auto value = nlohmann::json::parse(lines[i + 1], nullptr, false);
    if (value.is_discarded()) ADD_FAILURE() << "not JSON after \"" << lines[i] << "\": " << lines[i + 1];
    reports.push_back({lines[i], value});
  }
  return reports;
}

Ids::Ids(const std::string& destinationDsn) : dsn_(destinationDsn) {
  static const std::map<std::string, std::string> kinds = {
      {"companyId", "company#"}, {"contractId", "contract#"}, {"batchId", "batch#"}};
  // Rows read as "type|old|new"; all names are collected before the second loop, so each log entry
  // can use them.
  auto rows = testsupport::QueryRows(dsn_, "SELECT type, old, new FROM importlog");
  for (const auto& row : rows) {
    auto a = row.find('|'), b = row.find('|', a + 1);
    std::string type = row.substr(0, a), old = row.substr(a + 1, b - a - 1), id = row.substr(b + 1);
    auto kind = kinds.find(type);
    // Only company, contract and batch ids get names: "companyId|1|<new id>" maps that id to
    // "company#1", while bId and lkId rows stay as they are.
    if (kind != kinds.end()) names_[id] = kind->second + old;
  }
  for (const auto& row : rows) {
    auto b = row.rfind('|');
    // Only the last column, the new id, is translated.
    log_.insert(row.substr(0, b + 1) + Name(row.substr(b + 1)));
  }
}

std::string Ids::Name(const std::string& id) const {
  auto it = names_.find(id);
  return it == names_.end() ? id : it->second;
}

nlohmann::json Ids::Names(nlohmann::json value) const {
  if (value.is_string()) return Name(value.get<std::string>());
  if (!value.is_structured()) return value;
  // Recurses into array items and object values; object keys stay as they are.
  for (auto& item : value) item = Names(item);
  return value;
}

std::vector<std::string> Ids::Rows(const std::string& query) const {
  std::vector<std::string> out;
  for (const auto& row : testsupport::QueryRows(dsn_, query)) {
    std::string line;
    size_t start = 0;
    for (;;) {
      size_t end = row.find('|', start);
      // Each column is translated separately; when no bar is left, the rest of the row is the last
      // column.
      line += Name(row.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      line += '|';
      start = end + 1;
    }
    out.push_back(line);
  }
  return out;
}

std::set<std::string> Ids::RowSet(const std::string& query) const {
  auto rows = Rows(query);
  return {rows.begin(), rows.end()};
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace e2e
