// The INI reader: [sections], "key = value" or "key: value", "#" and ";" comments, and
// %(name)s references to a key of the same section or of the section-less top part.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace environment {

// Integer text: decimal with an optional sign, or the prefixes 0x, 0o, 0b, or a leading 0 (octal).
// nullopt for anything else and for values outside 64 bits.
std::optional<int64_t> ParseInt(std::string_view text);

class IniFile {
 public:
  // Reads and parses the file. On failure returns the error text and leaves the document empty.
  std::string Load(const std::string& path);
  // Parses text into a fresh document. Returns an error text for a line it cannot read; the
  // document is then empty. An empty return means success.
  std::string Parse(const std::string& text);

  // The value with references expanded; empty when absent. An empty value counts as absent.
  std::string Get(const std::string& section, const std::string& key) const;
  // True when the key is present with a non-empty value.
  bool Has(const std::string& section, const std::string& key) const;
  // Stores a raw value (references in it are expanded when read).
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // The value, or `def` when absent or empty; the default is then kept in the document.
  std::string GetOr(const std::string& section, const std::string& key, const std::string& def);
  // Integers as ParseInt reads them; `def` when absent, empty or unparsable, and then kept.
  int64_t GetInt(const std::string& section, const std::string& key, int64_t def);

 private:
  const std::string* Raw(const std::string& section, const std::string& key) const;
  std::map<std::string, std::map<std::string, std::string>> sections_;  // "" is the top part
};

}  // namespace environment
