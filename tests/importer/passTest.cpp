// Whole passes: the banners, a pass over empty legacy databases, the failures that end a
// pass, the progress of the modems stage and a second pass.
#include <gtest/gtest.h>

#include "importer/e2e.h"
#include "main/pass.h"
#include "main/stages.h"
#include "support/testEnv.h"

namespace e2e {
namespace {

using Set = std::set<std::string>;

class Pass : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RequireMysql(prefix_)) return;
  }
  std::string Destination() const { return prefix_ + kDestination; }
  // A destination left by an earlier run, with a table no pass creates.
  void PlantDestination() {
    testsupport::ExecOnServer(prefix_, std::string("DROP DATABASE IF EXISTS ") + kDestination +
                                           "; CREATE DATABASE " + kDestination + "; CREATE TABLE " +
                                           kDestination + ".planted (id INT)");
  }
  Set Tables() const {
    auto rows = testsupport::QueryRows(prefix_, std::string("SELECT table_name FROM information_schema.tables "
                                                            "WHERE table_schema = '") + kDestination + "'");
    return {rows.begin(), rows.end()};
  }

  std::string prefix_;
};

const std::vector<std::string> kBanners = {
    "Start import Activity",
    "Start import Companies",
    "Start import Users",
    "Start import Contracts",
    "Start import Batches",
    "Start import Stations",
    "Start import Stations Company relation",
    "Start import User Company relation",
    "Start import Claims",
    "Start import Modem Keys",
    "Start import Modems",
    "Start import Modem Company relation",
    "Create ID translation log",
    "Finished",
};

TEST_F(Pass, EmptyLegacyDatabasesGiveTheBuiltInDestination) {
  LoadLegacy(prefix_, false);
  PlantDestination();
  auto run = RunImporter(WriteConfig(prefix_, {}));
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> banners;
  for (const auto& s : Sections(run.err)) {
    if (!s.banner.empty()) banners.push_back(s.banner);
    // Nothing to report; what follows " Finished" is the pass summary, not a report.
    if (s.banner != "Finished") {
      EXPECT_TRUE(s.lines.empty() && s.progress.empty()) << s.banner << ":\n" << run.err;
    }
  }
  EXPECT_EQ(banners, kBanners);

  Set tables = Tables();
  EXPECT_FALSE(tables.count("planted")) << "the destination was not dropped";
  EXPECT_TRUE(tables.count("importlog") && tables.count("users") && tables.count("modemcompany"));
  EXPECT_EQ(testsupport::QueryRows(Destination(),
                                   "SELECT (SELECT COUNT(*) FROM companies), (SELECT COUNT(*) FROM users), "
                                   "(SELECT COUNT(*) FROM contracts), (SELECT COUNT(*) FROM batches), "
                                   "(SELECT COUNT(*) FROM importlog)"),
            std::vector<std::string>{"1|3|1|2|0"});
}

TEST_F(Pass, UnreachableLegacyServerLeavesTheDestinationAlone) {
  PlantDestination();
  Settings settings;
  settings.legacyPrefix = "root:@tcp(127.0.0.1:1)/";
  auto run = RunImporter(WriteConfig(prefix_, settings));
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err.rfind("panic: ", 0), 0u) << run.err;
  EXPECT_EQ(Tables(), Set{"planted"});
}

// A legacy table the pass cannot read: most stages report it and go on; the claims and the
// modem keys are needed whole, so without them the pass stops.
TEST_F(Pass, FailingLegacyQueries) {
  struct Case {
    std::string table;
    int status;
    std::string lastBanner;  // where the failure shows
  };
  const Case cases[] = {
      {"zorvatMaster.account_claims", 2, "Start import Claims"},
      {"telecom_dev.modems_keys", 2, "Start import Modem Keys"},
      {"telecom_dev.stations", 0, "Start import Stations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    LoadLegacy(prefix_, true);
    testsupport::ExecOnServer(prefix_, "DROP TABLE " + c.table);
    auto run = RunImporter(WriteConfig(prefix_, {}));
    EXPECT_EQ(run.status, c.status) << run.err;
    auto sections = Sections(run.err);
    std::string table = c.table.substr(c.table.find('.') + 1);
    if (c.status == 2) {
      EXPECT_EQ(sections.back().banner, c.lastBanner) << run.err;
      ASSERT_EQ(sections.back().lines.size(), 1u) << run.err;
      EXPECT_EQ(sections.back().lines[0].rfind("panic: ", 0), 0u);
      EXPECT_NE(sections.back().lines[0].find(table), std::string::npos);
    } else {
      auto reports = SectionOf(sections, c.lastBanner).Reports();
      ASSERT_EQ(reports.size(), 1u) << run.err;
      EXPECT_NE(reports[0].error.find(table), std::string::npos);
      EXPECT_TRUE(reports[0].value.is_null());
      EXPECT_EQ(sections.back().banner, "Finished");
    }
  }
}

TEST_F(Pass, ModemsStageCountsEveryRowItReads) {
  LoadLegacy(prefix_, false);
  // Outside the modem range: read and counted, never created.
  testsupport::ExecOnServer(prefix_, "INSERT INTO telecom_dev.radiomodems (id) SELECT seq FROM telecom_dev.seq_1_to_250000");
  auto run = RunImporter(WriteConfig(prefix_, {}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SectionOf(Sections(run.err), "Start import Modems").progress,
            (std::vector<std::string>{"100000", "200000"}));
  EXPECT_EQ(testsupport::QueryRows(Destination(), "SELECT COUNT(*) FROM modems"), std::vector<std::string>{"0"});
}

// With a period above a minute the process sleeps and runs the next pass, which starts from an
// empty destination and hands out new ids. The sleep is injected, so the test does not wait.
TEST_F(Pass, SecondPassStartsAfresh) {
  LoadLegacy(prefix_, true);
  Settings settings;
  settings.period = "61s";
  std::string config = WriteConfig(prefix_, settings);

  std::vector<std::chrono::nanoseconds> sleeps;
  std::set<std::string> firstLog;
  std::map<std::string, std::string> firstIds;
  int status = importer::RunPasses(config, testsupport::ImporterPath(), [&](std::chrono::nanoseconds period) {
    sleeps.push_back(period);
    if (sleeps.size() > 1) return false;
    Ids ids(Destination());
    firstLog = ids.Log();
    firstIds = ids.NewIds();
    return true;
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(sleeps.size(), 2u);
  EXPECT_EQ(sleeps[0], std::chrono::seconds(61));

  Ids second(Destination());
  EXPECT_EQ(second.Log(), firstLog) << "the same translations, once";
  ASSERT_EQ(second.NewIds().size(), 12u);  // 4 companies, 4 contracts, 4 batches
  for (const auto& [id, name] : second.NewIds()) EXPECT_FALSE(firstIds.count(id)) << name << " reused " << id;
  EXPECT_EQ(testsupport::QueryRows(Destination(), "SELECT COUNT(*) FROM companies"),
            std::vector<std::string>{"4"});
}

TEST(PinCode, FirstFourBytesAsSignedHex) {
  const std::pair<std::string, int64_t> cases[] = {
      {"1a2b3c", 0x1a2b}, {"FFFF", 0xffff}, {"+1f0", 0x1f0}, {"-00a", -10}, {"abc", 0},
      {"zz12", 0},        {"0x12", 0},      {"12 4", 0},     {"", 0},       {"+-12", 0},
  };
  for (const auto& [key, pin] : cases) EXPECT_EQ(importer::PinCode(key), pin) << key;
}

}  // namespace
}  // namespace e2e
