// Local time texts: the log's "YYYY-MM-DD hh:mm:ss.mmm" and the banner's full form with zone and
// monotonic reading ("2024-03-01 10:20:30.5 +0300 MSK m=+0.012345678").
#pragma once

#include <chrono>
#include <string>

namespace environment {

// The monotonic instant the process started (taken during static initialisation).
std::chrono::steady_clock::time_point ProcessStart();

// "YYYY-MM-DD hh:mm:ss.mmm" in local time.
std::string LogTime(std::chrono::system_clock::time_point now);

// "YYYY-MM-DD hh:mm:ss[.fraction] +hhmm ZONE m=+S.nnnnnnnnn": the fraction has its trailing zeros
// removed (no point when zero); S is `sinceStart` in seconds with nine decimals.
std::string BannerTime(std::chrono::system_clock::time_point now,
                       std::chrono::steady_clock::duration sinceStart);

}  // namespace environment
