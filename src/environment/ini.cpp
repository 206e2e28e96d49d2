#include "environment/ini.h"

#include <limits>

#include "environment/fileText.h"

namespace environment {

namespace {

// A value refers to other keys at most this many times, so a self-reference cannot loop.
constexpr int kMaxReplacements = 99;

std::string_view Trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

}  // namespace

std::optional<int64_t> ParseInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  unsigned base = 10;
  if (text[0] == '0') {
    char marker = text.size() >= 3 ? static_cast<char>(text[1] | 0x20) : '\0';
    if (marker == 'x') {
      base = 16;
      text.remove_prefix(2);
    } else if (marker == 'o') {
      base = 8;
      text.remove_prefix(2);
    } else if (marker == 'b') {
      base = 2;
      text.remove_prefix(2);
    } else {
      base = 8;  // "0" alone ends up here with nothing left: zero
      text.remove_prefix(1);
    }
  }
  constexpr uint64_t limit = uint64_t{1} << 63;  // magnitude of the least int64
  uint64_t magnitude = 0;
  for (char c : text) {
    unsigned digit = static_cast<unsigned>(DigitValue(c));
    if (digit >= base) return std::nullopt;
    if (magnitude > (limit - digit) / base) return std::nullopt;
    magnitude = magnitude * base + digit;
  }
  if (negative)
    return magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  if (magnitude == limit) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

std::string IniFile::Load(const std::string& path) {
  sections_.clear();
  std::string content;
  std::string err = ReadWholeFile(path, content);
  if (!err.empty()) return err;
  return Parse(content);
}

std::string IniFile::Parse(const std::string& text) {
  sections_.clear();
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // byte-order mark
  std::string section;
  sections_[section];
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close == std::string_view::npos) {
        sections_.clear();
        return "unclosed section: " + std::string(line);
      }
      section = Trim(line.substr(1, close - 1));
      sections_[section];
      continue;
    }
    size_t delimiter = line.find_first_of("=:");
    if (delimiter == std::string_view::npos) {
      sections_.clear();
      return "key-value delimiter not found: " + std::string(line);
    }
    std::string_view key = Trim(line.substr(0, delimiter));
    if (key.empty()) {
      sections_.clear();
      return "empty key name: " + std::string(line);
    }
    sections_[section][std::string(key)] = Trim(line.substr(delimiter + 1));
  }
  return {};
}

const std::string* IniFile::Raw(const std::string& section, const std::string& key) const {
  auto s = sections_.find(section);
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

std::string IniFile::Get(const std::string& section, const std::string& key) const {
  const std::string* raw = Raw(section, key);
  if (raw == nullptr) return {};
  std::string value = *raw;
  size_t pos = 0;
  for (int replaced = 0; replaced < kMaxReplacements;) {
    size_t open = value.find("%(", pos);
    if (open == std::string::npos) break;
    size_t close = value.find(')', open + 2);
    if (close == std::string::npos) break;
    if (close == open + 2 || close + 1 >= value.size() || value[close + 1] != 's') {
      pos = open + 1;
      continue;
    }
    std::string name = value.substr(open + 2, close - open - 2);
    const std::string* target = Raw(section, name);
    if (target == nullptr) target = Raw("", name);
    if (target == nullptr) {
      pos = close + 2;  // unknown names stay as written
      continue;
    }
    // Stay at `open`: the inserted text may itself hold references.
    value.replace(open, close + 2 - open, *target);
    ++replaced;
  }
  return value;
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
  return !Get(section, key).empty();
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  sections_[section][key] = value;
}

std::string IniFile::GetOr(const std::string& section, const std::string& key, const std::string& def) {
  std::string value = Get(section, key);
  if (!value.empty()) return value;
  Set(section, key, def);
  return def;
}

int64_t IniFile::GetInt(const std::string& section, const std::string& key, int64_t def) {
  if (auto value = ParseInt(Get(section, key))) return *value;
  Set(section, key, std::to_string(def));
  return def;
}

}  // namespace environment
