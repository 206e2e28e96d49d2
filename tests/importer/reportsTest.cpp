// What a pass over the fixture writes to standard error, stage by stage: every failed row
// reported once, with the error and the record as the stage left it, and nothing else.
#include <gtest/gtest.h>

#include "importer/fullImport.h"

namespace e2e {
namespace {

using nlohmann::json;

struct ExpectedReport {
  std::string errorPart;  // a part of the error line
  json fields;            // fields the record must hold (new ids named as in Ids)
};

const std::vector<std::pair<std::string, std::vector<ExpectedReport>>>& ExpectedReports() {
  static const std::vector<std::pair<std::string, std::vector<ExpectedReport>>> expected = {
      {"Start import Activity", {}},
      {"Start import Companies",
       // The twin API key: refused, its secret not shown.
       {{"Duplicate entry", {{"companyId", "company#3"}, {"shortName", "Twin key"}, {"apiKey", ""}}}}},
      {"Start import Users",
       {// Its company was refused; the report shows the ban of activity 0.
        {"foreign key constraint fails",
         {{"userId", "acc-3"}, {"companyId", "company#3"}, {"bannedToTS", 2147483647}, {"password", ""}}},
        // Decoding stopped at b_id: activity reads 0, columns before it were decoded.
        {"b_id",
         {{"userId", "acc-nullb"}, {"phoneConfirm", true}, {"companyId", "default"}, {"bannedToTS", 2147483647}}}}},
      {"Start import Contracts",
       {{"foreign key constraint fails",
         {{"contractId", "contract#13"}, {"companyId", "company#3"}, {"creatorUserId", "acc-1"}}}}},
      {"Start import Batches",
       {{"foreign key constraint fails", {{"batchId", "batch#21"}, {"contractId", "delete"}}},
        {"foreign key constraint fails", {{"batchId", "batch#22"}, {"contractId", "delete"}}},
        {"latitude",
         {{"batchId", "batch#23"}, {"contractId", "contract#11"}, {"sender", "S"}, {"longitude", 0}, {"device", 0},
          {"warehouse", 0}}}}},
      {"Start import Stations", {}},
      {"Start import Stations Company relation",
       {{"some field empty", {{"stationId", 4711}, {"companyId", ""}}},
        {"foreign key constraint fails", {{"stationId", 9999}, {"companyId", "company#1"}}}}},
      {"Start import User Company relation",
       {{"some field empty", {{"userId", ""}, {"companyId", "company#1"}}},
        {"some field empty", {{"userId", "acc-4"}, {"companyId", ""}}}}},
      {"Start import Claims", {}},
      {"Start import Modems",
       {{"foreign key constraint fails", {{"modemId", 7000004}, {"batchId", "batch#21"}}},
        {"denomination_id", {{"modemId", 7000005}, {"batchId", "batch#23"}, {"comment", ""}, {"accessCode", 496}}}}},
      {"Start import Modem Company relation",
       {{"foreign key constraint fails", {{"modemId", 12000000}, {"companyId", "company#4"}}},
        {"some field empty", {{"modemId", 7000002}, {"companyId", ""}}}}},
      {"Create ID translation log",
       {{"some field are empty", {{"new", ""}, {"old", "300"}, {"type", "bId"}}},
        {"some field are empty", {{"new", ""}, {"old", "400"}, {"type", "lkId"}}}}},
  };
  return expected;
}

// A field left out of the JSON because it is empty reads as its empty value.
json Field(const json& record, const std::string& key, const json& expected) {
  if (record.contains(key)) return record[key];
  if (expected.is_string()) return "";
  if (expected.is_number()) return 0;
  return nullptr;
}

TEST_F(FullImport, EveryStageReportsExactlyItsFailedRows) {
  EXPECT_TRUE(SectionOf(sections_, "").lines.empty()) << result_.err;
  for (const auto& [banner, expected] : ExpectedReports()) {
    SCOPED_TRACE(banner);
    auto reports = SectionOf(sections_, banner).Reports();
    ASSERT_EQ(reports.size(), expected.size()) << result_.err;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NE(reports[i].error.find(expected[i].errorPart), std::string::npos) << reports[i].error;
      json named = ids_->Names(reports[i].value);
      for (const auto& [key, value] : expected[i].fields.items()) {
        EXPECT_EQ(Field(named, key, value), value) << key << " in " << named.dump();
      }
    }
  }
}

TEST_F(FullImport, ModemKeyDecodingFailureIsOneLine) {
  const auto& keys = SectionOf(sections_, "Start import Modem Keys");
  ASSERT_EQ(keys.lines.size(), 1u) << result_.err;
  EXPECT_EQ(keys.lines[0].rfind("0 ", 0), 0u) << keys.lines[0];
  EXPECT_NE(keys.lines[0].find("modem_id"), std::string::npos) << keys.lines[0];
}

}  // namespace
}  // namespace e2e
