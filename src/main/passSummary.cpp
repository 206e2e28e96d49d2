/*
 * Formats the pass summary: a header, one line per stage in enum order and a total line summed
 * over every stage.
 */
#include "main/passSummary.h"

#include <cinttypes>
#include <cstdio>

#include "main/report.h"

namespace importer {

namespace {

// Names must follow the Stage enum's order, since StageName and Text index this table by the
// enum's value.
constexpr std::array<std::string_view, kStageCount> kNames = {
    "activity",    "companies", "users",      "contracts", "batches",      "stations",  "stationsCompany",
    "userCompany", "claims",    "modemsKeys", "modems",    "modemCompany", "logImport",
};

std::string Line(std::string_view name, const StageCounts& c) {
  char buf[128];
  // Names are padded or cut to 16 characters and counts are right-aligned in 12-wide columns; even
  // 20-character counts fit in 128 bytes.
  std::snprintf(buf, sizeof buf, "  %-16.*s %12" PRId64 " %12" PRId64 " %12" PRId64 "\n",
                static_cast<int>(name.size()), name.data(), c.read, c.written, c.failed);
  return buf;
}

}  // namespace

std::string_view StageName(Stage stage) {
  auto i = static_cast<std::size_t>(stage);
  // An out-of-range value gives "?" instead of reading past the table.
  return i < kStageCount ? kNames[i] : std::string_view("?");
}

StageCounts PassSummary::Total() const {
  StageCounts total;
  for (const auto& c : counts_) {
    total.read += c.read;
    total.written += c.written;
    total.failed += c.failed;
  }
  return total;
}

std::string PassSummary::Text() const {
  char head[128];
  std::snprintf(head, sizeof head, "Pass summary %18s %12s %12s\n", "rows read", "written", "failed");
  std::string text = head;
  for (std::size_t i = 0; i < kStageCount; ++i) text += Line(kNames[i], counts_[i]);
  text += Line("total", Total());
  return text;
}

void PassSummary::Print() const {
  WriteErr(Text());
}

}  // namespace importer
