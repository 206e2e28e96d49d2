// The end-of-pass summary: rows read, written and failed per stage, printed on standard error
// after the " Finished" banner so that an operator of a long import sees the outcome at a glance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace importer {

// The thirteen stages, in the order a pass runs them.
enum class Stage : std::size_t {
  activity,
  companies,
  users,
  contracts,
  batches,
  stations,
  stationsCompany,
  userCompany,
  claims,
  modemsKeys,
  modems,
  modemCompany,
  logImport,
};
inline constexpr std::size_t kStageCount = 13;

// The stage's name as the code spells it ("stationsCompany").
std::string_view StageName(Stage stage);

struct StageCounts {
  int64_t read = 0;     // legacy rows fetched (logImport: translations attempted)
  int64_t written = 0;  // destination rows created
  int64_t failed = 0;   // failure reports written to standard error

  // One report: adds to `failed` when the error is set (a decoding error, a refused write).
  void Failed(const std::optional<std::string>& err) {
    if (err) ++failed;
  }
  // The outcome of one repository write: `written` on success, `failed` on error.
  void Wrote(const std::optional<std::string>& err) {
    if (err) {
      ++failed;
    } else {
      ++written;
    }
  }
};

class PassSummary {
 public:
  StageCounts& operator[](Stage stage) { return counts_[static_cast<std::size_t>(stage)]; }
  const StageCounts& operator[](Stage stage) const { return counts_[static_cast<std::size_t>(stage)]; }

  StageCounts Total() const;

  // A header line, one line per stage and a total line: the name, then read, written and
  // failed right-aligned, e.g. "  companies            2500         2487           13".
  std::string Text() const;

  // Writes Text() to standard error in one piece.
  void Print() const;

 private:
  std::array<StageCounts, kStageCount> counts_{};
};

}  // namespace importer
