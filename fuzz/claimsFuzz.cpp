// The legacy claims column: any text, read as a JSON array of claim names. Properties: a
// non-empty result is exactly the array's texts in order, and it survives being written back.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzzCheck.h"
#include "main/claimsJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> claims = importer::ParseClaims(text);
  if (claims.empty()) return 0;
  auto json = nlohmann::json::parse(text, nullptr, false);
  FUZZ_CHECK(json.is_array() && json.size() == claims.size(),
             "claims from something that is no array of them");
  for (size_t i = 0; i < claims.size(); ++i)
    FUZZ_CHECK(json[i].is_string() && json[i].get<std::string>() == claims[i], "a claim changed");
  FUZZ_CHECK(importer::ParseClaims(nlohmann::json(claims).dump()) == claims,
             "claims do not survive a round trip");
  return 0;
}
