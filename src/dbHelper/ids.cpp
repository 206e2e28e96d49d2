/*
 * Row ids come from libuuid's time-based generator and time stamps from the system clock.
 */
#include "dbHelper/ids.h"

#include <uuid/uuid.h>

#include <chrono>

namespace dbHelper {

std::string NewUuid() {
  uuid_t id;
  uuid_generate_time(id);
  // 36 characters and the closing zero.
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

int64_t NowTS() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace dbHelper
