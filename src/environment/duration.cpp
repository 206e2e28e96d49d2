#include "environment/duration.h"

#include <cstdint>
#include <string>

namespace environment {

namespace {

constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of the most negative duration

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Consumes leading digits; false on overflow.
bool LeadingInt(std::string_view& s, uint64_t& value) {
  value = 0;
  size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (value > kLimit / 10) return false;
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    if (value > kLimit) return false;
  }
  s.remove_prefix(i);
  return true;
}

// Consumes the digits after the point; digits beyond 64-bit precision are dropped, not errors.
void LeadingFraction(std::string_view& s, uint64_t& value, double& scale) {
  value = 0;
  scale = 1;
  bool overflow = false;
  size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (overflow) continue;
    if (value > (kLimit - 1) / 10) {
      overflow = true;
      continue;
    }
    uint64_t next = value * 10 + static_cast<uint64_t>(s[i] - '0');
    if (next > kLimit) {
      overflow = true;
      continue;
    }
    value = next;
    scale *= 10;
  }
  s.remove_prefix(i);
}

uint64_t UnitNanoseconds(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") return 1000;  // µ (micro sign), μ (mu)
  if (unit == "ms") return 1000 * 1000;
  if (unit == "s") return 1000 * 1000 * 1000;
  if (unit == "m") return uint64_t{60} * 1000 * 1000 * 1000;
  if (unit == "h") return uint64_t{3600} * 1000 * 1000 * 1000;
  return 0;
}

}  // namespace

std::optional<std::chrono::nanoseconds> ParseDuration(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return std::chrono::nanoseconds(0);
  if (s.empty()) return std::nullopt;
  uint64_t total = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || IsDigit(s[0]))) return std::nullopt;
    size_t before = s.size();
    uint64_t whole;
    if (!LeadingInt(s, whole)) return std::nullopt;
    bool hasWhole = before != s.size();
    uint64_t fraction = 0;
    double scale = 1;
    bool hasFraction = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      before = s.size();
      LeadingFraction(s, fraction, scale);
      hasFraction = before != s.size();
    }
    if (!hasWhole && !hasFraction) return std::nullopt;
    size_t unitLength = 0;
    while (unitLength < s.size() && s[unitLength] != '.' && !IsDigit(s[unitLength])) ++unitLength;
    uint64_t unit = UnitNanoseconds(s.substr(0, unitLength));
    if (unit == 0) return std::nullopt;
    s.remove_prefix(unitLength);
    if (whole > kLimit / unit) return std::nullopt;
    whole *= unit;
    if (fraction > 0) {
      whole += static_cast<uint64_t>(static_cast<double>(fraction) * (static_cast<double>(unit) / scale));
      if (whole > kLimit) return std::nullopt;
    }
    if (whole > kLimit - total) return std::nullopt;
    total += whole;
  }
  if (negative) return std::chrono::nanoseconds(static_cast<int64_t>(~total + 1));
  if (total > kLimit - 1) return std::nullopt;
  return std::chrono::nanoseconds(static_cast<int64_t>(total));
}

}  // namespace environment
