// The legacy claims column: a JSON array of claim names, read from any text without failing.
#pragma once

#include <string>
#include <vector>

namespace importer {

// The texts of a JSON array of texts; empty for anything else (including an array holding
// anything but texts).
std::vector<std::string> ParseClaims(const std::string& text);

}  // namespace importer
