// Duration texts: a signed sequence of decimal numbers each with a unit ns, us, µs, ms, s, m, h
// ("90s", "1h30m", "-1.5h"). "0" alone is zero.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace environment {

std::optional<std::chrono::nanoseconds> ParseDuration(std::string_view text);

}  // namespace environment
