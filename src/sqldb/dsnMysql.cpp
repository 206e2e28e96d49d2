// MySQL data-source names in the form the Go MySQL driver accepts, so that configuration files
// written for the legacy tools keep working.
#include <charconv>

#include "environment/duration.h"
#include "sqldb/dsn.h"

namespace sqldb {

namespace {

Error Invalid(std::string_view what) {
  return "invalid DSN: " + std::string(what);
}

// Only these eight spellings are accepted; "yes" or "on" give an invalid-DSN error.
Error ReadBool(std::string_view key, std::string_view value, bool& out) {
  if (value == "1" || value == "true" || value == "TRUE" || value == "True") {
    out = true;
  } else if (value == "0" || value == "false" || value == "FALSE" || value == "False") {
    out = false;
  } else {
    return Invalid("invalid bool value for " + std::string(key) + ": \"" + std::string(value) + "\"");
  }
  return std::nullopt;
}

Error ReadDuration(std::string_view key, std::string_view value, std::chrono::nanoseconds& out) {
  auto d = environment::ParseDuration(value);
  // Unparsable and negative durations are both rejected.
  if (!d || d->count() < 0) {
    return Invalid("invalid duration for " + std::string(key) + ": \"" + std::string(value) + "\"");
  }
  out = *d;
  return std::nullopt;
}

// host:port, [v6host]:port or host alone (default port).
Error ReadTcpAddress(std::string_view addr, MysqlConfig& cfg) {
  // An empty address means the local default, port 3306.
  if (addr.empty()) addr = "127.0.0.1:3306";
  std::string_view port;
  // Bracketed hosts allow colons inside: "[::1]:3307" gives host "::1" and port 3307, while
  // "[::1]x" is rejected.
  if (addr.front() == '[') {
    size_t close = addr.find(']');
    if (close == std::string_view::npos) return Invalid("bad address \"" + std::string(addr) + "\"");
    cfg.host = addr.substr(1, close - 1);
    std::string_view rest = addr.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return Invalid("bad address \"" + std::string(addr) + "\"");
      port = rest.substr(1);
    }
  } else {
    // The last colon splits host from port: "db.local:3307" gives port 3307; "db.local" has no
    // colon and keeps the default port.
    size_t colon = addr.rfind(':');
    cfg.host = addr.substr(0, colon);
    if (colon != std::string_view::npos) port = addr.substr(colon + 1);
  }
  // An empty port, as in "host:" or a bracketed host alone, leaves cfg.port at 3306.
  if (port.empty()) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The port must be digits only, from 1 to 65535: "0", "70000" and "33a" are rejected.
  if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
    return Invalid("bad port in address \"" + std::string(addr) + "\"");
  }
  cfg.port = value;
  return std::nullopt;
}

Error ReadParam(std::string_view key, std::string_view value, MysqlConfig& cfg) {
  if (key == "multiStatements") return ReadBool(key, value, cfg.multiStatements);
  if (key == "clientFoundRows") return ReadBool(key, value, cfg.clientFoundRows);
  if (key == "timeout") return ReadDuration(key, value, cfg.timeout);
  if (key == "readTimeout") return ReadDuration(key, value, cfg.readTimeout);
  if (key == "writeTimeout") return ReadDuration(key, value, cfg.writeTimeout);
  // Unknown keys are ignored, not rejected.
  return std::nullopt;  // settings meant for other clients
}

}  // namespace

std::pair<MysqlConfig, Error> ParseMysqlDsn(std::string_view dsn) {
  MysqlConfig cfg;
  std::string addr;
  // The last '/' starts the database name: passwords and socket paths may hold '/' themselves.
  size_t slash = dsn.rfind('/');
  if (slash == std::string_view::npos) {
    // Without a slash only an empty DSN is accepted, and it yields the defaults: tcp to the local
    // address.
    if (!dsn.empty()) return {cfg, Invalid("missing the slash separating the database name")};
  } else {
    std::string_view left = dsn.substr(0, slash);
    // The last '@' before the slash ends the credentials, so "u:p@ss@tcp(h)/db" gives password
    // "p@ss".
    size_t at = left.rfind('@');
    std::string_view netAddr = left;
    if (at != std::string_view::npos) {
      std::string_view userPass = left.substr(0, at);
      // The first colon splits user from password, so the password may hold colons.
      size_t colon = userPass.find(':');
      cfg.user = userPass.substr(0, colon);
      if (colon != std::string_view::npos) cfg.password = userPass.substr(colon + 1);
      netAddr = left.substr(at + 1);
    }
    size_t paren = netAddr.find('(');
    if (paren != std::string_view::npos) {
      // A '(' needs a ')' as the last character before the slash.
      if (netAddr.back() != ')') {
        return {cfg, Invalid("network address not terminated (missing closing brace)")};
      }
      // The text between the parentheses: "tcp(db:3307)" gives "db:3307".
      addr = netAddr.substr(paren + 1, netAddr.size() - paren - 2);
    }
    // The network is the text before '(', or all of it when there is none; "localhost/db"
    // therefore sets network "localhost" and fails below as unknown.
    if (!netAddr.substr(0, paren).empty()) cfg.net = netAddr.substr(0, paren);

    std::string_view right = dsn.substr(slash + 1);
    size_t question = right.find('?');
    cfg.dbName = right.substr(0, question);
    if (question != std::string_view::npos) {
      Error err = ForEachDsnParam(
          right.substr(question + 1),
          [&](std::string_view key, std::string_view value) { return ReadParam(key, value, cfg); });
      if (err) return {cfg, err};
    }
  }

  // The address is checked only after all parameters have been read, so a bad parameter is
  // reported first.
  if (cfg.net == "tcp") {
    if (Error err = ReadTcpAddress(addr, cfg)) return {cfg, err};
  } else if (cfg.net == "unix") {
    // A unix network with empty parentheses uses the default socket path.
    cfg.socket = addr.empty() ? "/tmp/mysql.sock" : addr;
  } else {
    return {cfg, Invalid("unknown network \"" + cfg.net + "\"")};
  }
  return {cfg, std::nullopt};
}

}  // namespace sqldb
