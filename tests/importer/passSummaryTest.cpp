/*
 * Unit tests for PassSummary's per-stage counters, their sum and its fixed-width text table, whose
 * rows follow the stage enum's order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "main/passSummary.h"

namespace importer {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, so text that ends in one gives no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PassSummary, CountsWritesAndReports) {
  PassSummary summary;
  auto& companies = summary[Stage::companies];
  companies.read = 3;
  companies.Wrote(std::nullopt);
  companies.Wrote(std::string("Duplicate entry"));
  companies.Failed(std::string("decoding"));  // a row reported, then written
  companies.Wrote(std::nullopt);
  companies.Failed(std::nullopt);
  // Only the two Wrote calls without an error count as written; of the other three calls, two are
  // expected to count as failed.
  EXPECT_EQ(companies.written, 2);
  EXPECT_EQ(companies.failed, 2);
  EXPECT_EQ(summary[Stage::users].written, 0);

  summary[Stage::modems].read = 1000000;
  summary[Stage::modems].written = 999000;
  summary[Stage::modems].failed = 7;
  StageCounts total = summary.Total();
  // Per-stage sums: read 3 + 1000000, written 2 + 999000, failed 2 + 7.
  EXPECT_EQ(total.read, 1000003);
  EXPECT_EQ(total.written, 999002);
  EXPECT_EQ(total.failed, 9);
}

TEST(PassSummary, TextHasOneAlignedLinePerStageInPassOrder) {
  PassSummary summary;
  summary[Stage::stationsCompany] = {12, 10, 2};
  summary[Stage::logImport] = {123456789012, 123456789000, 12};
  auto lines = SplitLines(summary.Text());
  // A header, one line per stage and a total line: 15 lines for the 13 stages listed below.
  ASSERT_EQ(lines.size(), 1 + kStageCount + 1);
  EXPECT_EQ(lines[0], "Pass summary          rows read      written       failed");
  const std::vector<std::string> names = {
      "activity",    "companies", "users",      "contracts", "batches",      "stations", "stationsCompany",
      "userCompany", "claims",    "modemsKeys", "modems",    "modemCompany", "logImport"};
  for (std::size_t i = 0; i < kStageCount; ++i) {
    EXPECT_EQ(StageName(static_cast<Stage>(i)), names[i]);
    EXPECT_EQ(lines[i + 1].substr(0, 2 + names[i].size()), "  " + names[i]);
    EXPECT_EQ(lines[i + 1].size(), lines[0].size()) << lines[i + 1];
  }
  EXPECT_EQ(lines[7], "  stationsCompany            12           10            2");
  // Each count column is 13 characters wide, so a 12-digit count fills it after one space and the
  // line keeps the header's width.
  EXPECT_EQ(lines[13], "  logImport        123456789012 123456789000           12");
  // Totals: 12 + 123456789012, 10 + 123456789000 and 2 + 12.
  EXPECT_EQ(lines[14], "  total            123456789024 123456789010           14");
}

}  // namespace
}  // namespace importer
