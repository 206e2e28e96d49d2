// End-to-end harness of the importer: legacy databases loaded into the sandbox server, a
// configuration for one destination database, one run of the built importer, and the run's
// standard error split into what each stage wrote.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/importerRun.h"

namespace e2e {

// The destination database every end-to-end test imports into (the tests take turns).
inline constexpr const char* kDestination = "importer_e2e";

struct Settings {
  std::string legacyPrefix;      // DB_IMPORT / PATH
  std::string superAdmins;       // DB_IMPORT / SUPER_ADMIN_USER_ID
  std::string period = "1s";     // SYNC / PERIOD
  std::string resetPassword = "";  // DB_IMPORT / RESET_PASSWORD; empty: the default
  std::string chunkRows = "";      // DB_IMPORT / CHUNK_ROWS; empty: the default
};

// Writes the INI into a fresh temporary directory (log file beside it); returns its path.
std::string WriteConfig(const std::string& dsnPrefix, const Settings& settings);

// Replaces both legacy databases by the fixture schema, with the fixture rows when asked.
void LoadLegacy(const std::string& dsnPrefix, bool withRows);

testsupport::ProcessResult RunImporter(const std::string& configPath);

// A failure report: the error line and the record line parsed as JSON.
struct Report {
  std::string error;
  nlohmann::json value;
};

// What a stage wrote after its banner.
struct Section {
  std::string banner;                  // banner text without the time, e.g. "Start import Users"
  std::vector<std::string> lines;      // every other line, in order
  std::vector<std::string> progress;   // counts of the progress lines
  // The lines read as printlnErr pairs; a stray line makes the test fail.
  std::vector<Report> Reports() const;
};

// Splits standard error at the banners; lines before the first banner form a section "".
std::vector<Section> Sections(const std::string& stderrText);
const Section& SectionOf(const std::vector<Section>& sections, const std::string& banner);
bool IsBannerTime(const std::string& line, std::string* rest);

// Reads the destination's importlog and names each new id after its legacy id
// ("company#1", "contract#10", "batch#20"), so tests compare rows and reports without UUIDs.
class Ids {
 public:
  explicit Ids(const std::string& destinationDsn);
  // The name of a new id; anything else is returned as it is.
  std::string Name(const std::string& id) const;
  // The same for every text inside a JSON value.
  nlohmann::json Names(nlohmann::json value) const;
  // The rows of a query with every column translated, columns joined by "|".
  std::vector<std::string> Rows(const std::string& query) const;
  std::set<std::string> RowSet(const std::string& query) const;
  // importlog as "type|old|new" with the new ids named.
  std::set<std::string> Log() const { return log_; }
  const std::map<std::string, std::string>& NewIds() const { return names_; }

 private:
  std::string dsn_;
  std::map<std::string, std::string> names_;
  std::set<std::string> log_;
};

// Seconds since 1970 now.
int64_t Now();

}  // namespace e2e
