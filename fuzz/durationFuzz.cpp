// Duration texts ("90s", "1h30m", "-1.5h"): any input either fails or gives a value that reads
// back from its nanosecond form and whose negation is the negated text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "environment/duration.h"
#include "fuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto d = environment::ParseDuration(text);
  if (!d) return 0;
  int64_t ns = d->count();
  auto back = environment::ParseDuration(std::to_string(ns) + "ns");
  FUZZ_CHECK(back && back->count() == ns, "the nanosecond form does not read back");
  if (!text.empty() && text[0] != '-' && text[0] != '+') {
    auto negated = environment::ParseDuration("-" + text);
    FUZZ_CHECK(negated && negated->count() == -ns, "a leading '-' does not negate");
  }
  return 0;
}
