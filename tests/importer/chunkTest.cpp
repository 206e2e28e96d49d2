// Writing rows a chunk at a time changes nothing a pass leaves or says. The legacy fixture, with
// a stretch of modems and relations in which refused rows sit close together (several in one
// statement), goes through row by row (CHUNK_ROWS = 1), in small chunks and in the default ones:
// the destination tables and standard error come out the same, apart from what differs on
// every run (new ids, named here after their legacy ids; the times of the run; random keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "importer/e2e.h"
#include "support/testEnv.h"

namespace e2e {
namespace {

// Modems 7200001.. in batches 20 (imported), 21 and 22 (refused: the modem goes to "delete"
// after a refusal) and 23, some without denomination; relations to them with unknown modems
// and repeated pairs among them.
std::string DenseRefusals() {
  std::string modems = "INSERT INTO telecom_dev.radiomodems (id, batch_id, denomination_id) VALUES ";
  std::string relations =
      "INSERT INTO telecom_dev.contractors_radiomodems_rel (contractor_id, radiomodem_id) VALUES ";
  const char* batches[] = {"20", "21", "20", "22", "23", "20", "20"};
  for (int i = 1; i <= 300; ++i) {
    std::string id = std::to_string(7200000 + i);
    if (i > 1) modems += ", ";
    modems += "(" + id + ", " + batches[i % 7] + ", " +
              (i % 11 == 0 ? "NULL" : "'RM-" + std::to_string(i % 5) + "'") + ")";
    if (i > 1) relations += ", ";
    std::string modem = i % 13 == 0 ? std::to_string(7300000 + i) : id;  // unknown modem
    relations += "(" + std::string(i % 3 == 0 ? "2" : "1") + ", " + modem + ")";
    if (i % 17 == 0) relations += ", (1, " + modem + ")";  // the same pair again
  }
  return modems + "; " + relations + ";";
}

struct PassResult {
  std::vector<std::string> err;                            // standard error, normalised
  std::map<std::string, std::vector<std::string>> tables;  // rows, normalised and sorted
};

// What differs between two runs of the same pass, replaced by what it stands for.
class Normaliser {
 public:
  Normaliser(const Ids& ids, int64_t started, int64_t ended) : ids_(ids), started_(started), ended_(ended) {}

  std::string Text(std::string text) const {
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), uuid), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      std::string name = ids_.Name(it->str());
      out += name == it->str() ? "<uuid>" : name;  // new ids without a legacy one (claims, built-ins)
      last = (*it)[0].second;
    }
    out.append(last, text.cend());
    return Value(out);
  }

  nlohmann::json Json(nlohmann::json value) const {
    if (value.is_string()) return Text(value.get<std::string>());
    if (value.is_number_integer()) return Value(std::to_string(value.get<int64_t>()));
    if (value.is_structured())
      for (auto& item : value) item = Json(item);
    return value;
  }

 private:
  // A time taken during the run, a bcrypt hash or a generated API key.
  std::string Value(const std::string& v) const {
    static const std::regex bcrypt(R"(\$2[aby]\$\d\d\$.{53})"), key("[A-Za-z0-9]{64}");
    if (std::regex_match(v, bcrypt)) return "<bcrypt>";
    if (std::regex_match(v, key)) return "<key>";
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    if (!v.empty() && *end == '\0' && n >= started_ - 1 && n <= ended_ + 1) return "<now>";
    return v;
  }

  const Ids& ids_;
  int64_t started_, ended_;
};

PassResult ImportWithChunks(const std::string& prefix, const std::string& chunkRows) {
  LoadLegacy(prefix, true);
  testsupport::ExecOnServer(prefix, DenseRefusals());
  Settings settings;
  settings.chunkRows = chunkRows;
  int64_t started = Now();
  auto result = RunImporter(WriteConfig(prefix, settings));
  int64_t ended = Now();
  EXPECT_EQ(result.status, 0) << result.err.substr(0, 2000);

  Ids ids(prefix + kDestination);
  Normaliser normal(ids, started, ended);
  PassResult run;
  for (const auto& line : testsupport::Lines(result.err)) {
    std::string rest;
    if (IsBannerTime(line, &rest)) {
      run.err.push_back("banner" + rest);
      continue;
    }
    auto json = nlohmann::json::parse(line, nullptr, false);
    run.err.push_back(json.is_discarded() ? normal.Text(line) : normal.Json(json).dump());
  }
  for (const auto& table : testsupport::QueryRows(
           prefix, std::string("SELECT table_name FROM information_schema.tables WHERE table_schema = '") +
                       kDestination + "'")) {
    auto& rows = run.tables[table];
    for (const auto& row : testsupport::QueryRows(prefix + kDestination, "SELECT * FROM " + table)) {
      std::string line;
      size_t start = 0;
      for (size_t bar = 0; bar != std::string::npos; start = bar + 1) {
        bar = row.find('|', start);
        line += normal.Text(row.substr(start, bar == std::string::npos ? bar : bar - start)) + "|";
      }
      rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
  }
  return run;
}

TEST(ChunkedWrites, SameRowsAndReportsAsRowByRow) {
  std::string prefix;
  if (!testsupport::RequireMysql(prefix)) return;
  PassResult rowByRow = ImportWithChunks(prefix, "1");
  ASSERT_GT(rowByRow.tables["modems"].size(), 300u);
  // The stretch leaves reports in the stages it feeds, not just the fixture's few.
  EXPECT_GT(std::count_if(rowByRow.err.begin(), rowByRow.err.end(),
                          [](const std::string& l) {
                            return l.find("foreign key constraint fails") != std::string::npos;
                          }),
            100);

  for (const char* chunkRows : {"7", "1000"}) {
    SCOPED_TRACE(std::string("CHUNK_ROWS = ") + chunkRows);
    PassResult chunked = ImportWithChunks(prefix, chunkRows);
    for (const auto& [table, rows] : rowByRow.tables) EXPECT_EQ(chunked.tables[table], rows) << table;
    EXPECT_EQ(chunked.tables.size(), rowByRow.tables.size());
    ASSERT_EQ(chunked.err.size(), rowByRow.err.size());
    for (size_t i = 0; i < rowByRow.err.size(); ++i)
      ASSERT_EQ(chunked.err[i], rowByRow.err[i]) << "line " << i;
  }
}

}  // namespace
}  // namespace e2e
