/*
 * Tests BannerTime and LogTime with the process time zone pinned by ZoneGuard. BannerTime gives
 * the wall time with a fraction trimmed of trailing zeros and left out when zero, then a numeric
 * offset and the zone abbreviation. It ends with "m=+" and the time since start in seconds to nine
 * decimals. LogTime gives wall time with milliseconds truncated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "environment/timeText.h"

namespace environment {
namespace {

using namespace std::chrono;

// Pins the process time zone for one test and restores it afterwards.
class ZoneGuard {
 public:
  // Records whether TZ was set at all, since unset differs from empty, so the destructor can
  // restore either state; tzset makes the change take effect.
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) saved_ = old;
    hadZone_ = old != nullptr;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (hadZone_)
      ::setenv("TZ", saved_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

// 2024-03-01 10:20:30 UTC
const system_clock::time_point kInstant = system_clock::time_point(seconds(1709288430));

TEST(BannerTime, GoTimeStringShape) {
  ZoneGuard zone("UTC");
  struct Case {
    nanoseconds fraction;
    steady_clock::duration sinceStart;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0ns, 1500ms, "2024-03-01 10:20:30 +0000 UTC m=+1.500000000"},
      {500ms, 12345ns, "2024-03-01 10:20:30.5 +0000 UTC m=+0.000012345"},
      {123456789ns, 3601s, "2024-03-01 10:20:30.123456789 +0000 UTC m=+3601.000000000"},
      {1000ns, 0ns, "2024-03-01 10:20:30.000001 +0000 UTC m=+0.000000000"},
  };
  for (const auto& c : cases) {
    // The fraction is added to a whole-second instant to test trimming.
    auto at = kInstant + duration_cast<system_clock::duration>(c.fraction);
    EXPECT_EQ(BannerTime(at, c.sinceStart), c.expected);
  }
}

TEST(BannerTime, ZoneOffsetAndAbbreviation) {
  {
    ZoneGuard zone("XST-5:30");  // POSIX form: five and a half hours east of UTC
    EXPECT_EQ(BannerTime(kInstant, 0ns), "2024-03-01 15:50:30 +0530 XST m=+0.000000000");
  }
  {
    // In POSIX form a positive offset lies west of UTC, so YST7 gives −0700.
    ZoneGuard zone("YST7");
    EXPECT_EQ(BannerTime(kInstant, 2s), "2024-03-01 03:20:30 -0700 YST m=+2.000000000");
  }
}

TEST(LogTime, MillisecondsTruncated) {
  ZoneGuard zone("UTC");
  // 45999 µs gives .045: milliseconds are truncated, not rounded.
  EXPECT_EQ(LogTime(kInstant + 45999us), "2024-03-01 10:20:30.045");
  EXPECT_EQ(LogTime(kInstant), "2024-03-01 10:20:30.000");
}

}  // namespace
}  // namespace environment
