/*
 * Plain text assembly for statements: filling templates, joining parts, placeholder lists and
 * token replacement, each done in a single pass over its input with no shared state.
 */
#include "dbHelper/sqlText.h"

namespace dbHelper {

std::string Fill(std::string_view tmpl, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(tmpl.size() + 64);
  auto next = args.begin();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    // A '%' at the very end, or one followed by a character other than 's' or '%', is copied as it
    // stands.
    if (tmpl[i] == '%' && i + 1 < tmpl.size()) {
      if (tmpl[i + 1] == 's') {
        // A "%s" with no argument left becomes nothing, and arguments left over are ignored.
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
      if (tmpl[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += tmpl[i];
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

std::string PlaceholderList(size_t n) {
  std::string out = "(";
  for (size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out + ")";
}

size_t ReplaceAll(std::string& text, std::string_view token, std::string_view by) {
  size_t count = 0;
  // The search resumes after the inserted text, so a `by` that contains `token` is not replaced
  // again: "a" by "aa" in "a" gives "aa" and a count of 1.
  for (size_t pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + by.size())) {
    text.replace(pos, token.size(), by);
    ++count;
  }
  return count;
}

}  // namespace dbHelper
