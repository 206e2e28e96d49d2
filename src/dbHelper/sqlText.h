// Small text helpers for assembling statements: "%s" templates filled in order, joins and
// placeholder lists. Values never go through these; they are bound.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dbHelper {

// Replaces each "%s" of `tmpl` by the next argument, in order; "%%" gives "%".
std::string Fill(std::string_view tmpl, std::initializer_list<std::string_view> args);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);
// "(?, ?, ?)" for n = 3.
std::string PlaceholderList(size_t n);
// Replaces every occurrence of `token` in `text`; returns how many there were.
size_t ReplaceAll(std::string& text, std::string_view token, std::string_view by);

}  // namespace dbHelper
