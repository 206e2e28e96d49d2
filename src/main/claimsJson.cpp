/*
 * Parsing with exceptions off turns malformed text into a discarded value, which is not an array,
 * so the result is empty.
 */
#include "main/claimsJson.h"

#include <nlohmann/json.hpp>

namespace importer {

std::vector<std::string> ParseClaims(const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> claims;
  if (!json.is_array()) return claims;
  for (const auto& item : json) {
    if (!item.is_string()) return {};
    claims.push_back(item.get<std::string>());
  }
  return claims;
}

}  // namespace importer
