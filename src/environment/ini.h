// The INI reader: [sections], "key = value" or "key: value", "#" and ";" comments, and
// %(name)s references to a key of the same section or of the section-less top part.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace environment {

class IniFile {
 public:
  // Reads and parses the file. On failure returns the error text and leaves the document empty.
  std::string Load(const std::string& path);
  // Parses text (for tests and the reader itself). Returns an error text for a line it cannot read.
  std::string Parse(const std::string& text);

  // The value with references expanded; empty when absent. An empty value counts as absent.
  std::string Get(const std::string& section, const std::string& key) const;
  bool Has(const std::string& section, const std::string& key) const;
  // The value, or `def` when absent or empty; the default is then kept in the document.
  std::string GetOr(const std::string& section, const std::string& key, const std::string& def);
  // Integers: decimal, 0x, 0o, 0b or leading-0 octal; `def` when absent, empty or unparsable.
  int64_t GetInt(const std::string& section, const std::string& key, int64_t def);

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;  // "" is the top part
};

}  // namespace environment
