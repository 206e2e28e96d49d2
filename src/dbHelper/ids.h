// New identifiers and time stamps of rows: version-1 UUIDs and whole seconds since 1970.
#pragma once

#include <cstdint>
#include <string>

namespace dbHelper {

// A time-based (version 1) UUID in its 36-character lower-case text form.
std::string NewUuid();
// The current time in whole seconds since 1970-01-01 00:00 UTC.
int64_t NowTS();

}  // namespace dbHelper
