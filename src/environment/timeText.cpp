/*
 * Turns a wall-clock instant into the two local-time texts. ToLocal splits the instant into a
 * broken-down local time and the nanoseconds within the second. DateTime formats the shared date
 * and time part, and LogTime and BannerTime each append their own fraction and extras.
 * ProcessStart keeps a function-local static steady instant, and the namespace-scope constant
 * calls it during static initialisation, so the instant is fixed at load.
 */
#include "environment/timeText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace environment {

namespace {

struct LocalTime {
  std::tm tm{};
  int64_t nanos = 0;  // within the second, 0..999999999
};

LocalTime ToLocal(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch());
  // floor, unlike truncation, keeps nanos in 0..999999999 for instants before the epoch: -1.5 s
  // gives seconds -2 and nanos 500000000.
  auto seconds = floor<std::chrono::seconds>(sinceEpoch);
  LocalTime local;
  local.nanos = (sinceEpoch - seconds).count();
  std::time_t t = static_cast<std::time_t>(seconds.count());
  // The reentrant form also fills tm_gmtoff and tm_zone, which BannerTime reads.
  localtime_r(&t, &local.tm);
  return local;
}

std::string DateTime(const std::tm& tm) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// Touch the start instant at load time so it marks the process start, not the first call.
[[maybe_unused]] const std::chrono::steady_clock::time_point kStartAtLoad = ProcessStart();

}  // namespace

std::chrono::steady_clock::time_point ProcessStart() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

std::string LogTime(std::chrono::system_clock::time_point now) {
  LocalTime local = ToLocal(now);
  char millis[8];
  // Integer division truncates to milliseconds: 123987654 ns gives ".123".
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(local.nanos / 1000000));
  return DateTime(local.tm) + millis;
}

std::string BannerTime(std::chrono::system_clock::time_point now,
                       std::chrono::steady_clock::duration sinceStart) {
  LocalTime local = ToLocal(now);
  std::string text = DateTime(local.tm);
  if (local.nanos != 0) {
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(local.nanos));
    std::string digits = fraction;
    // nanos is non-zero here, so some digit after the point is non-zero and the point survives:
    // ".500000000" becomes ".5".
    digits.erase(digits.find_last_not_of('0') + 1);
    text += digits;
  }
  // tm_gmtoff is in seconds east of UTC. For example, -12600 gives -210 minutes; labs splits the
  // magnitude into "-0330".
  long offsetMinutes = local.tm.tm_gmtoff / 60;
  char zone[64];
  std::snprintf(zone, sizeof zone, " %c%02ld%02ld %s", offsetMinutes < 0 ? '-' : '+',
                std::labs(offsetMinutes) / 60, std::labs(offsetMinutes) % 60,
                local.tm.tm_zone != nullptr ? local.tm.tm_zone : "");
  text += zone;
  int64_t monotonic = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
  // The magnitude is negated in unsigned arithmetic so the most negative reading cannot overflow;
  // 12345678 ns gives " m=+0.012345678".
  uint64_t magnitude =
      monotonic < 0 ? 0 - static_cast<uint64_t>(monotonic) : static_cast<uint64_t>(monotonic);
  char reading[48];
  std::snprintf(reading, sizeof reading, " m=%c%llu.%09llu", monotonic < 0 ? '-' : '+',
                static_cast<unsigned long long>(magnitude / 1000000000),
                static_cast<unsigned long long>(magnitude % 1000000000));
  return text + reading;
}

}  // namespace environment
