// Data-source names of both drivers. Raw inputs must parse or fail cleanly; DSNs assembled
// from a fuzzed user, password, address, database and options must give those parts back, and no
// error text may repeat the password.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzCheck.h"
#include "sqldb/dsn.h"

namespace {

// Passwords are drawn from bytes 0x80..0xFF and everything else from printable ASCII, so a
// password byte in an error text can only have come from the password.
std::string Password(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(40);
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  return s;
}
std::string Ascii(FuzzedDataProvider& in, size_t max) {
  std::string s = in.ConsumeRandomLengthString(max);
  for (char& c : s) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
  return s;
}
bool HasHighByte(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}
bool Lacks(const std::string& s, const char* chars) {
  return s.find_first_of(chars) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    std::string raw = in.ConsumeRemainingBytesAsString();
    (void)sqldb::ParseMysqlDsn(raw);
    (void)sqldb::ParseSqliteDsn(raw);
    return 0;
  }

  std::string user = Ascii(in, 16), password = Password(in), net = in.ConsumeBool() ? "tcp" : "unix";
  std::string addr = Ascii(in, 30), db = Ascii(in, 20), params = Ascii(in, 60);
  std::string dsn = user + ":" + password + "@" + net + "(" + addr + ")/" + db + "?" + params;

  auto [cfg, err] = sqldb::ParseMysqlDsn(dsn);
  if (err) FUZZ_CHECK(!HasHighByte(*err), "a MySQL DSN error repeats the password");
  // Parts free of the separators come back as they went in (a user holds no ':' or '@', the
  // address no ')' , the database no '?' and no '/').
  if (Lacks(user, ":@/") && Lacks(addr, "()/@") && Lacks(db, "?/") && Lacks(params, "/")) {
    FUZZ_CHECK(cfg.user == user, "user changed");
    FUZZ_CHECK(cfg.password == password, "password changed");
    FUZZ_CHECK(cfg.net == net, "network changed");
    FUZZ_CHECK(cfg.dbName == db, "database name changed");
    if (!err && net == "unix")
      FUZZ_CHECK(cfg.socket == (addr.empty() ? "/tmp/mysql.sock" : addr), "socket changed");
  }

  auto [sqlite, sqliteErr] = sqldb::ParseSqliteDsn(password + "?" + params);
  if (sqliteErr) FUZZ_CHECK(!HasHighByte(*sqliteErr), "an SQLite DSN error repeats the path");
  FUZZ_CHECK(sqlite.path == password, "SQLite path changed");
  return 0;
}
