/*
 * Converts each legacy modem key into a PIN code and records it under its modem id in
 * ctx.modemKeys.
 */
#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int64_t PinCode(std::string_view key) {
  if (key.size() < 4) return 0;
  // Only the first four bytes count, and a sign uses one of them: "-1aF" gives -(0x1aF) = -431.
  std::string_view digits = key.substr(0, 4);
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int64_t pin = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    // Any non-hex byte among them makes the whole code 0.
    if (d < 0) return 0;
    pin = pin * 16 + d;
  }
  return negative ? -pin : pin;
}

// Keys are read whole before the modems: a modem's PIN code comes from its key.
void modemsKeys(ImportContext& ctx) {
  EachRow(
      *ctx.telecomDb, "SELECT modem_id, `key` FROM modems_keys LIMIT " + ctx.limit,
      [&](sqldb::Rows& row) {
        int64_t modemId = 0;
        std::string key;
        Error err = row.ScanAll(&modemId, &key);
        // Set even when the scan failed; four hex digits reach at most 65535, so the 32-bit cast
        // keeps the value.
        ctx.modemKeys.Set(modemId, static_cast<int32_t>(PinCode(key)));
        if (err) {
          Tally().failed++;
          WriteErr(std::to_string(modemId) + " " + *err + "\n");
        }
      },
      OnQueryFailure::abort);
}

}  // namespace importer
