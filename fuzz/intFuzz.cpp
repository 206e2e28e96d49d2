// Integer texts of the configuration: decimal, 0x, 0o, 0b and leading-0 octal. Checked against
// std::from_chars in the base the prefix names, and by writing the value back.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "environment/ini.h"
#include "fuzzCheck.h"

namespace {

// The reference reading: sign, base prefix, then from_chars over the digits of the magnitude.
std::optional<int64_t> Reference(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int base = 10;
  if (s[0] == '0' && s.size() >= 3 && (s[1] | 0x20) == 'x') {
    base = 16, s.remove_prefix(2);
  } else if (s[0] == '0' && s.size() >= 3 && (s[1] | 0x20) == 'o') {
    base = 8, s.remove_prefix(2);
  } else if (s[0] == '0' && s.size() >= 3 && (s[1] | 0x20) == 'b') {
    base = 2, s.remove_prefix(2);
  } else if (s[0] == '0') {
    base = 8, s.remove_prefix(1);
    if (s.empty()) return 0;
  }
  // from_chars takes no sign of its own here and accepts no leading '-' after a prefix.
  if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  constexpr uint64_t limit = uint64_t{1} << 63;
  if (negative) {
    if (magnitude > limit) return std::nullopt;
    return magnitude == limit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  }
  if (magnitude >= limit) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto value = environment::ParseInt(text);
  FUZZ_CHECK(value == Reference(text), "ParseInt disagrees with from_chars");
  if (value) {
    FUZZ_CHECK(environment::ParseInt(std::to_string(*value)) == value, "decimal text does not read back");
  }
  return 0;
}
