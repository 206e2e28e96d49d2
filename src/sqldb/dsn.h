// Data-source names of the two drivers, parsed into the settings their connectors use.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "sqldb/sqldb.h"

namespace sqldb {

// [user[:password]@][net(addr)]/[dbname][?key=value&...]
struct MysqlConfig {
  std::string user;
  std::string password;
  std::string net = "tcp";  // "tcp" or "unix"
  std::string host;         // tcp only
  unsigned port = 3306;     // tcp only
  std::string socket;       // unix only
  std::string dbName;       // empty: no database selected
  bool multiStatements = false;
  bool clientFoundRows = false;
  std::chrono::nanoseconds timeout = std::chrono::seconds(10);
  std::chrono::nanoseconds readTimeout{0};   // 0: the library's default
  std::chrono::nanoseconds writeTimeout{0};  // 0: the library's default
};

std::pair<MysqlConfig, Error> ParseMysqlDsn(std::string_view dsn);

// path[?key=value&...]
struct SqliteConfig {
  std::string path;
  bool foreignKeys = false;
  bool foreignKeysSet = false;  // false: leave SQLite's own default
  int busyTimeoutMs = 5000;
};

std::pair<SqliteConfig, Error> ParseSqliteDsn(std::string_view dsn);

// Calls fn(key, value) for each "key=value" of a query text; pairs without '=' are skipped.
template <class Fn>
Error ForEachDsnParam(std::string_view params, Fn&& fn) {
  while (!params.empty()) {
    size_t amp = params.find('&');
    std::string_view pair = params.substr(0, amp);
    params = amp == std::string_view::npos ? std::string_view() : params.substr(amp + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (Error err = fn(pair.substr(0, eq), pair.substr(eq + 1))) return err;
  }
  return std::nullopt;
}

}  // namespace sqldb
