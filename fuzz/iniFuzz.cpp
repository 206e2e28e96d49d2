// The INI reader over arbitrary text: parsing never fails in a way that leaves a half-filled
// document, and reading any key (with %(name)s references, self-references and chains among
// them) ends with a bounded value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "environment/ini.h"
#include "fuzzCheck.h"

namespace {

std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  environment::IniFile ini;
  std::string err = ini.Parse(text);

  // The (section, key) pairs the text names, as the reader would see them.
  std::vector<std::pair<std::string, std::string>> keys;
  size_t longest = 0;
  std::string section;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    longest = std::max(longest, line.size());
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string_view::npos) section = Trim(line.substr(1, close - 1));
      continue;
    }
    size_t delimiter = line.find_first_of("=:");
    if (delimiter != std::string_view::npos) keys.emplace_back(section, Trim(line.substr(0, delimiter)));
  }

  for (const auto& [s, k] : keys) {
    std::string value = ini.Get(s, k);
    if (!err.empty()) FUZZ_CHECK(value.empty(), "a document that failed to parse still answers");
    // At most 99 references are replaced, each by one stored value.
    FUZZ_CHECK(value.size() <= 100 * (longest + 1), "a reference chain grew without bound");
    FUZZ_CHECK(ini.Has(s, k) == !value.empty(), "Has disagrees with Get");
  }
  // Defaults are kept in the document, so these come after every plain read.
  for (const auto& [s, k] : keys) {
    std::string value = ini.Get(s, k);
    int64_t n = ini.GetInt(s, k, 7);
    if (!environment::ParseInt(value))
      FUZZ_CHECK(n == 7 && ini.Get(s, k) == "7", "an unparsable integer did not take its default");
  }
  // A default read back is the default, and kept.
  std::string got = ini.GetOr("fuzz-section", "fuzz-key", "fallback");
  FUZZ_CHECK(got == "fallback" && ini.Get("fuzz-section", "fuzz-key") == "fallback",
             "GetOr lost its default");
  return 0;
}
