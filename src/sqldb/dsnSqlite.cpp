// SQLite data-source names: a file path and the connection settings after '?'.
#include <charconv>

#include "sqldb/dsn.h"

namespace sqldb {

namespace {

Error Invalid(std::string_view key, std::string_view value) {
  return "invalid DSN: invalid " + std::string(key) + ": \"" + std::string(value) + "\"";
}

}  // namespace

std::pair<SqliteConfig, Error> ParseSqliteDsn(std::string_view dsn) {
  SqliteConfig cfg;
  size_t question = dsn.find('?');
  // Everything before the first '?' is the path; without '?' the whole DSN is the path and the
  // defaults stay.
  cfg.path = dsn.substr(0, question);
  if (question == std::string_view::npos) return {cfg, std::nullopt};
  Error err =
      ForEachDsnParam(dsn.substr(question + 1), [&](std::string_view key, std::string_view value) -> Error {
        // Both spellings set the same value; foreignKeysSet records that the DSN chose, whichever
        // way, so the default is left only when neither key appears.
        if (key == "_foreign_keys" || key == "_fk") {
          if (value == "1" || value == "yes" || value == "true" || value == "on") {
            cfg.foreignKeys = true;
          } else if (value == "0" || value == "no" || value == "false" || value == "off") {
            cfg.foreignKeys = false;
          } else {
            return Invalid(key, value);
          }
          cfg.foreignKeysSet = true;
        } else if (key == "_busy_timeout" || key == "_timeout") {
          int ms = 0;
          // "_busy_timeout=2500" gives 2500 ms; text after the digits, a negative value or one too
          // large for int is rejected.
          auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
          if (ec != std::errc() || end != value.data() + value.size() || ms < 0) return Invalid(key, value);
          cfg.busyTimeoutMs = ms;
        }
        // Keys other than these four are ignored.
        return std::nullopt;
      });
  return {cfg, err};
}

}  // namespace sqldb
