// Servers failing under a running pass, and configuration files that cannot be used. Whatever
// happens, the importer ends by itself, never by a signal or a sanitizer, and its output says
// what went wrong: it goes on where the failure rules say a row or a query is lost, and stops
// with a non-zero status where they say the pass cannot go on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "importer/e2e.h"
#include "importer/faults.h"
#include "support/testEnv.h"

namespace e2e {
namespace {

constexpr int64_t kModems = 200000;
// What a connection lost under a statement or a query looks like to the client.
const std::regex kConnectionLost(
    "Lost connection|gone away|Connection was killed|Can't connect|connection refused", std::regex::icase);

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RequireMysql(prefix_)) return;
  }
  std::string prefix_;
};

int64_t GeneratedModems(const std::string& destinationPrefix) {
  return TryCount(destinationPrefix, std::string("SELECT COUNT(*) FROM ") + kDestination +
                                         ".modems WHERE modemId > 7100000 AND modemId <= 7300000")
      .value_or(-1);
}

// The importer's destination connections are killed while the modems stage writes, and its
// legacy connection while the modem–company relations stream in. A lost destination
// connection costs no modem; the lost legacy query is reported once and ends that stage only.
TEST_F(Faults, ConnectionsKilledFromTheServerInTheMiddleOfStages) {
  LoadLegacy(prefix_, true);
  AddModems(prefix_, kModems);
  // Three relations per generated modem, to the three contractors that are imported: far more
  // rows than the socket buffers hold, so the server is still sending when the query is killed.
  testsupport::ExecOnServer(
      prefix_,
      "INSERT INTO telecom_dev.contractors_radiomodems_rel (contractor_id, radiomodem_id) "
      "SELECT c.id, 7100000 + s.seq FROM telecom_dev.seq_1_to_" +
          std::to_string(kModems) + " s, (SELECT 1 AS id UNION ALL SELECT 2 UNION ALL SELECT 4) c");

  int destinationKilled = 0, legacyKilled = 0;
  const std::string modems = std::string("SELECT COUNT(*) FROM ") + kDestination + ".modems";
  const std::string relations = std::string("SELECT COUNT(*) FROM ") + kDestination + ".modemcompany";
  auto run = RunImporterWhile(WriteConfig(prefix_, {}), [&] {
    if (destinationKilled == 0) {
      if (TryCount(prefix_, modems).value_or(0) > 2000)
        destinationKilled = KillConnections(prefix_, std::string("db = '") + kDestination + "'");
      return false;
    }
    if (TryCount(prefix_, relations).value_or(0) < 1000) return false;
    legacyKilled = KillConnections(
        prefix_, "db = 'telecom_dev' AND command = 'Query' AND info LIKE 'SELECT contractor_id%'");
    return true;
  });
  ExpectCleanEnd(run);
  ASSERT_GT(destinationKilled, 0) << "no destination connection to kill";
  ASSERT_EQ(legacyKilled, 1) << "the relation query was not running any more";
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 3000);
  auto sections = Sections(run.err);
  EXPECT_EQ(sections.back().banner, "Finished");

  // Every modem is there. A statement cut off by the kill is written again on a new connection,
  // so it costs no report; but a kill that lands after the server committed a chunk and before
  // the client heard of it leaves the client in doubt: it writes the chunk again and reports the
  // duplicates (and their retries in "delete"). Still no modem is lost. Two chunks are written at
  // a time, so at most two are in doubt.
  EXPECT_EQ(GeneratedModems(prefix_), kModems);
  auto modemReports = SectionOf(sections, "Start import Modems").Reports();
  EXPECT_LE(modemReports.size(), 2u * 2u * 1000 + 4) << "more than one chunk per writer in doubt";
  for (const auto& r : modemReports) {
    if (r.value.is_object() && r.value.value("modemId", 0) <= 7100000)
      continue;  // the fixture's own refusals
    EXPECT_TRUE(std::regex_search(r.error, kConnectionLost) ||
                r.error.find("Duplicate entry") != std::string::npos)
        << r.error;
  }

  // The relation query's failure: reported once with no record, the stage ends, the pass goes on.
  auto relationReports = SectionOf(sections, "Start import Modem Company relation").Reports();
  ASSERT_FALSE(relationReports.empty());
  EXPECT_TRUE(relationReports.back().value.is_null());
  EXPECT_TRUE(std::regex_search(relationReports.back().error, kConnectionLost))
      << relationReports.back().error;
  int64_t imported = TryCount(prefix_, relations).value_or(-1);
  EXPECT_GE(imported, 1000);
  EXPECT_LT(imported, 3 * kModems);
}

// The destination server goes down in the middle of the modems stage. Every later write fails
// and is reported, the pass runs to its end without waiting on the dead server, and once the
// server is back the next pass imports everything.
TEST_F(Faults, DestinationServerStoppedInTheMiddleOfAPass) {
  PrivateServer destination(testsupport::TempDir() + "/destination");
  std::string destinationPrefix = destination.Start();
  ASSERT_FALSE(destinationPrefix.empty());
  LoadLegacy(prefix_, true);
  constexpr int64_t modems = 100000;
  AddModems(prefix_, modems);

  Settings settings;
  settings.legacyPrefix = prefix_;
  bool stopped = false;
  auto run = RunImporterWhile(WriteConfig(destinationPrefix, settings), [&] {
    if (TryCount(destinationPrefix, std::string("SELECT COUNT(*) FROM ") + kDestination + ".modems")
            .value_or(0) < 1000)
      return false;
    destination.Stop();
    stopped = true;
    return true;
  });
  ExpectCleanEnd(run);
  ASSERT_TRUE(stopped) << run.err.substr(0, 3000);
  EXPECT_EQ(run.status, 0);
  auto sections = Sections(run.err);
  EXPECT_EQ(sections.back().banner, "Finished");
  auto reports = SectionOf(sections, "Start import Modems").Reports();
  EXPECT_GT(reports.size(), 0u);
  for (const auto& r : reports) {
    // The fixture's own refusals; a report without a record is the search indexes' build.
    if (r.value.is_object() && r.value.value("modemId", 0) <= 7100000) continue;
    ASSERT_TRUE(std::regex_search(r.error, kConnectionLost)) << r.error;
  }
  // The later stages write to the dead server too, and say so.
  int lostLogRows = 0;
  for (const auto& r : SectionOf(sections, "Create ID translation log").Reports())
    lostLogRows += std::regex_search(r.error, kConnectionLost);
  EXPECT_GT(lostLogRows, 0);

  destinationPrefix = destination.Start();
  ASSERT_FALSE(destinationPrefix.empty());
  auto again = RunImporter(WriteConfig(destinationPrefix, settings));
  ExpectCleanEnd(again);
  EXPECT_EQ(again.status, 0) << again.err.substr(0, 3000);
  EXPECT_EQ(GeneratedModems(destinationPrefix), modems);
}

// A configuration file that cannot be read, is empty or is not INI leaves every key at its
// default, exactly as a missing file does. The program is started as
// <dsn-prefix>importer, so that its default legacy prefix (program path + ".db") reaches the
// sandbox and the pass gets as far as the destination: the default SQLite destination, which the
// drop step cannot handle. That ends the process with status 1 through the fatal log, and the
// reason is on standard error too.
TEST_F(Faults, UnusableConfigurationFallsBackToTheDefaults) {
  std::string server = prefix_.substr(0, prefix_.size() - 1);  // "root:@tcp(127.0.0.1:PORT)"
  std::string dir = testsupport::TempDir();
  std::filesystem::create_directory(dir + "/" + server);
  std::filesystem::create_symlink(testsupport::ImporterPath(), dir + "/" + server + "/importer");
  testsupport::ExecOnServer(prefix_,
                            "CREATE DATABASE IF NOT EXISTS `importer.dbzorvatMaster`; "
                            "CREATE DATABASE IF NOT EXISTS `importer.dbtelecom_dev`");

  std::filesystem::create_directory(dir + "/unreadable.ini");
  testsupport::WriteFile(dir + "/empty.ini", "");
  const char garbage[] = "\x00\xff\xfe\x01 binary\n[unclosed\nno delimiter\n";
  testsupport::WriteFile(dir + "/garbage.ini", std::string(garbage, sizeof garbage - 1));
  struct Case {
    std::string config;
    bool notice;  // "Fail to open ini file" on standard output
  };
  const Case cases[] = {
      {"missing.ini", true}, {"unreadable.ini", true}, {"garbage.ini", true}, {"empty.ini", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    std::string log = dir + "/" + server + "/importer.log";
    std::filesystem::remove(log);
    auto run = testsupport::RunProcess(
        {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" -c \"$2\"", dir, server + "/importer", c.config},
        std::chrono::seconds(120));
    ExpectCleanEnd(run);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out.rfind("Fail to open ini file: ", 0) == 0, c.notice) << run.out;

    // The default log file holds the fatal entry; standard error ends with the same message.
    std::smatch fatal;
    std::string logText = testsupport::ReadFile(log);
    ASSERT_TRUE(std::regex_search(logText, fatal, std::regex("FATAL *\x1b\\[0m\\[[^\\]]*\\] (.*?) *\n")))
        << logText;
    auto errLines = testsupport::Lines(run.err);
    ASSERT_FALSE(errLines.empty());
    EXPECT_EQ(errLines.back(), fatal[1].str());
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + server + "/importer.db"));
  }
  testsupport::ExecOnServer(
      prefix_, "DROP DATABASE `importer.dbzorvatMaster`; DROP DATABASE `importer.dbtelecom_dev`");
}

}  // namespace
}  // namespace e2e
