/*
 * Table-driven tests of ParseDuration. Each accepted text must yield the listed nanosecond count,
 * and each rejected one must give std::nullopt; any failure prints the offending text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/duration.h"

namespace environment {
namespace {

using std::chrono::nanoseconds;
// Nanoseconds per second, since every expected value is written in nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;

// Units may repeat and add up, so 1m1m is two minutes. The upper bound works out exactly:
// 2562047h47m16.854775807s is 2562047·3600 + 47·60 + 16 = 9223372036 seconds plus 854775807 ns,
// which is INT64_MAX.
TEST(ParseDuration, Valid) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"0", 0},
      {"+0", 0},
      {"-0", 0},
      {"0s", 0},
      {"90s", 90 * kSecond},
      {"2m", 120 * kSecond},
      {"1h30m", 5400 * kSecond},
      {"-1.5h", -5400 * kSecond},
      {"+5s", 5 * kSecond},
      {".5s", kSecond / 2},
      {"1.s", kSecond},
      {"1.5\xC2\xB5s", 1500},  // micro sign
      {"1.5\xCE\xBCs", 1500},  // Greek mu
      {"3us", 3000},
      {"7ns", 7},
      {"10ms", 10'000'000},
      {"1h1m1s1ms1us1ns", 3661 * kSecond + 1'001'001},
      {"1m1m", 120 * kSecond},
      {"0.000000001s", 1},
      {"1.0000000000000000000001s", kSecond},  // digits beyond precision are ignored
      {"9223372036854775807ns", INT64_MAX},
      {"-9223372036854775808ns", INT64_MIN},
      {"2562047h47m16.854775807s", INT64_MAX},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = ParseDuration(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->count(), expected) << text;
  }
}

// A unit is required except on a bare, optionally signed 0, so 1, 1.5 and 0.0 fail. Spaces and
// upper-case units are rejected, and a sign may only lead the whole text. Totals past INT64_MAX
// fail, such as 2562048h or INT64_MAX ns followed by 1ns.
TEST(ParseDuration, Invalid) {
  for (const std::string text : {"",
                                 "1",
                                 "abc",
                                 "1x",
                                 "-",
                                 "+",
                                 ".s",
                                 "s",
                                 "1.5",
                                 "1 s",
                                 " 1s",
                                 "1s ",
                                 "1S",
                                 "1sec",
                                 "1h-30m",
                                 "0.0",
                                 "9223372036854775808ns",
                                 "2562048h",
                                 "9223372036854775807ns1ns",
                                 "99999999999999999999s"}) {
    EXPECT_EQ(ParseDuration(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace environment
