// Legacy rows that the destination cannot take as they are: texts longer than their columns,
// bytes that are not UTF-8, four-byte characters, and NULL in every column a stage reads. Each
// such row is reported with its whole record, nothing is cut short silently, what fits is kept
// byte for byte, and standard error stays valid UTF-8.
#include <gtest/gtest.h>

#include "importer/e2e.h"
#include "importer/faults.h"
#include "support/testEnv.h"

namespace e2e {
namespace {

class HostileData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RequireMysql(prefix_)) return;
    LoadLegacy(prefix_, true);
  }
  std::string Destination() const { return prefix_ + kDestination; }
  // One pass over `sql` loaded on top of the fixture; it must end by itself with status 0.
  testsupport::ProcessResult Run(const std::string& sql) {
    testsupport::ExecOnServer(prefix_, sql);
    auto run = RunImporter(WriteConfig(prefix_, {}));
    ExpectCleanEnd(run);
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 3000);
    return run;
  }
  int64_t Count(const std::string& query) const {
    return TryCount(prefix_, "SELECT COUNT(*) FROM " + std::string(kDestination) + "." + query).value_or(-1);
  }
  std::string prefix_;
};

// "LONG" and x up to `length` characters.
std::string Long(size_t length) {
  return "LONG" + std::string(length - 4, 'x');
}

bool ValidUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

const std::string kRocket = "\xF0\x9F\x9A\x80", kClef = "\xF0\x9D\x84\x9E";

TEST_F(HostileData, OverlongTextsAndBadBytesAreReportedNeverCutAndFourByteCharactersKept) {
  ASSERT_NE(testsupport::QueryRows(prefix_, "SELECT @@GLOBAL.sql_mode")[0].find("STRICT_TRANS_TABLES"),
            std::string::npos)
      << "the server must refuse what does not fit";
  struct TooLong {
    std::string widen, insert;  // legacy column made wider, and a row with a text one too long
    std::string banner, column, jsonKey, table;
    size_t length;
  };
  const TooLong cases[] = {
      {"telecom_dev.contractors MODIFY shortName VARCHAR(1000) NOT NULL DEFAULT ''",
       "telecom_dev.contractors (id, shortName) VALUES (900, '%s')", "Start import Companies", "shortName",
       "shortName", "companies", 256},
      {"zorvatMaster.accounts MODIFY firstName VARCHAR(1000) NULL",
       "zorvatMaster.accounts (account_id, headEmail, phone, firstName, b_id, lk_id) VALUES "
       "('acc-long', 'long@example.com', '+79000000900', '%s', 900, 900)",
       "Start import Users", "firstName", "firstName", "users", 101},
      {"telecom_dev.contracts MODIFY number VARCHAR(1000) NOT NULL DEFAULT ''",
       "telecom_dev.contracts (id, number, contractor_id) VALUES (900, '%s', 1)", "Start import Contracts",
       "number", "number", "contracts", 256},
      {"telecom_dev.batches MODIFY description VARCHAR(1000) NOT NULL DEFAULT ''",
       "telecom_dev.batches (id, contract_id, description) VALUES (900, 10, '%s')", "Start import Batches",
       "description", "description", "batches", 256},
      {"telecom_dev.radiomodems MODIFY denomination_id VARCHAR(2000) NULL",
       "telecom_dev.radiomodems (id, batch_id, denomination_id) VALUES (7200001, 20, '%s')",
       "Start import Modems", "comment", "comment", "modems", 1001},
  };
  std::string sql;
  for (const auto& c : cases) {
    std::string insert = c.insert;
    insert.replace(insert.find("%s"), 2, Long(c.length));
    sql += "ALTER TABLE " + c.widen + "; INSERT INTO " + insert + ";\n";
  }
  // Four-byte characters up to the column's length; bytes that are no UTF-8 in columns that
  // hold raw bytes, as legacy tables in other character sets can.
  const std::string rockets = [&] {
    std::string s;
    for (int i = 0; i < 254; ++i) s += kRocket;
    return s + kClef;
  }();
  sql +=
      "INSERT INTO telecom_dev.contractors (id, shortName, fullName) VALUES (901, '" + rockets + "', 'Full " +
      kRocket +
      "');\n"
      "INSERT INTO zorvatMaster.accounts (account_id, headEmail, phone, firstName, b_id, lk_id) VALUES "
      "('acc-emoji', 'emoji@example.com', '+79000000901', '" +
      kClef + kRocket +
      "', 901, 901);\n"
      "ALTER TABLE telecom_dev.contractors MODIFY fullName VARBINARY(1000) NOT NULL DEFAULT '';\n"
      "INSERT INTO telecom_dev.contractors (id, shortName, fullName) VALUES (902, 'Bad bytes', 0x41FF42);\n"
      "ALTER TABLE zorvatMaster.accounts MODIFY lastName VARBINARY(100) NULL;\n"
      "INSERT INTO zorvatMaster.accounts (account_id, headEmail, phone, lastName) VALUES "
      "('acc-bytes', 'bytes@example.com', '+79000000902', 0xC328);\n";
  auto run = Run(sql);
  auto sections = Sections(run.err);
  for (const auto& line : testsupport::Lines(run.err)) EXPECT_TRUE(ValidUtf8(line)) << line;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    bool reported = false;
    for (const auto& r : SectionOf(sections, c.banner).Reports()) {
      if (r.error.find("Data too long for column '" + c.column + "'") == std::string::npos) continue;
      reported = true;
      EXPECT_EQ(r.value.value(c.jsonKey, ""), Long(c.length)) << "the report must show the whole text";
    }
    EXPECT_TRUE(reported) << run.err.substr(0, 3000);
    EXPECT_EQ(Count(c.table + " WHERE " + c.column + " LIKE 'LONG%'"), 0) << "stored cut short";
  }

  EXPECT_EQ(testsupport::QueryRows(Destination(),
                                   "SELECT fullName FROM companies WHERE shortName = '" + rockets + "'"),
            std::vector<std::string>{"Full " + kRocket});
  EXPECT_EQ(testsupport::QueryRows(Destination(), "SELECT firstName FROM users WHERE userId = 'acc-emoji'"),
            std::vector<std::string>{kClef + kRocket});

  // Bad bytes: refused by the server, reported with U+FFFD in their place.
  const std::pair<std::string, std::string> bad[] = {{"Start import Companies",
                                                      "A\xEF\xBF\xBD"
                                                      "B"},
                                                     {"Start import Users", "\xEF\xBF\xBD("}};
  for (const auto& [banner, shown] : bad) {
    bool reported = false;
    for (const auto& r : SectionOf(sections, banner).Reports()) {
      if (r.error.find("Incorrect string value") == std::string::npos) continue;
      reported = true;
      EXPECT_TRUE(r.value.value("fullName", "") == shown || r.value.value("lastName", "") == shown)
          << r.value;
    }
    EXPECT_TRUE(reported) << banner;
  }
  EXPECT_EQ(Count("companies WHERE shortName = 'Bad bytes'"), 0);
  EXPECT_EQ(Count("users WHERE userId = 'acc-bytes'"), 0);
}

// Every column a stage reads may be NULL in some legacy table: one row of NULLs per table. The
// pass goes through; each NULL that a stage decodes into a value is reported with its record.
TEST_F(HostileData, NullInEveryColumnIsReportedNeverACrash) {
  auto columns = testsupport::QueryRows(
      prefix_,
      "SELECT table_schema, table_name, column_name, column_type FROM information_schema.columns "
      "WHERE table_schema IN ('zorvatMaster', 'telecom_dev') AND is_nullable = 'NO' AND column_key <> 'PRI'");
  std::string sql;
  for (const auto& row : columns) {
    std::vector<std::string> f;
    for (size_t start = 0, end; start <= row.size(); start = end + 1) {
      end = std::min(row.find('|', start), row.size());
      f.push_back(row.substr(start, end - start));
    }
    sql += "ALTER TABLE " + f[0] + "." + f[1] + " MODIFY `" + f[2] + "` " + f[3] + " NULL DEFAULT NULL;\n";
  }
  // Tables whose key is generated get a row of NULLs as they are; the others a fresh key.
  for (const char* table :
       {"zorvatMaster.last_states", "zorvatMaster.account_claims", "telecom_dev.contractors",
        "telecom_dev.contractors_users_rel", "telecom_dev.contracts", "telecom_dev.batches",
        "telecom_dev.stations_contractors_rel", "telecom_dev.modems_keys",
        "telecom_dev.contractors_radiomodems_rel"})
    sql += std::string("INSERT INTO ") + table + " () VALUES ();\n";
  sql +=
      "INSERT INTO zorvatMaster.accounts (account_id) VALUES ('acc-nulls');\n"
      "INSERT INTO telecom_dev.user (user_id) VALUES (9001);\n"
      "INSERT INTO telecom_dev.stations (id) VALUES (9002);\n"
      "INSERT INTO telecom_dev.radiomodems (id) VALUES (7200002);\n";
  auto run = Run(sql);
  auto sections = Sections(run.err);
  EXPECT_EQ(sections.back().banner, "Finished");
  std::set<std::string> withNullReports;
  for (const auto& s : sections) {
    if (s.banner == "Finished" || s.banner.empty()) continue;
    if (s.banner == "Start import Modem Keys") {
      // This stage writes one line per row it cannot decode: the modem id and the error.
      for (const auto& line : s.lines)
        if (line.find("converting NULL") != std::string::npos) withNullReports.insert(s.banner);
      continue;
    }
    for (const auto& r : s.Reports()) {
      if (r.error.find("converting NULL") == std::string::npos) continue;
      withNullReports.insert(s.banner);
      EXPECT_TRUE(r.value.is_object()) << s.banner << ": " << r.error;
    }
  }
  // Activity and claims leave their decoding errors unreported; every other stage reports.
  EXPECT_EQ(withNullReports,
            (std::set<std::string>{"Start import Companies", "Start import Users", "Start import Contracts",
                                   "Start import Batches", "Start import Stations",
                                   "Start import Stations Company relation",
                                   "Start import User Company relation", "Start import Modem Keys",
                                   "Start import Modems", "Start import Modem Company relation"}))
      << run.err.substr(0, 5000);
}

}  // namespace
}  // namespace e2e
