// Credentials of the three built-in accounts, read from the legacy platform's files: the
// super-administrator's password derives from the base station's id, the administrator's and
// the guest's logins and passwords are stored AES-encrypted in the legacy account file.
#pragma once

#include <string>
#include <tuple>

#include "environment/environment.h"

namespace dbHelper {

// (login, password in clear, role)
using Account = std::tuple<std::string, std::string, std::string>;

// The secrets the legacy platform used for its account file, and the passwords that stand in
// when the file gives none.
struct AccountSettings {
  std::string keyPhrase;  // SHA-256 of it is the AES-256 key
  std::string ivPhrase;   // MD5 of it is the CBC initialisation vector
  std::string adminFallbackPassword;
  std::string guestFallbackPassword;
};
AccountSettings AccountSettingsOf(const environment::Environment& env);

// Login "superAdmin", role "superAdmin", password the first 8 hex digits of
// SHA-256(BASE_STATION/BS_ID + pepper); a missing file or key counts as an empty BS_ID.
Account superAdminGateway(const std::string& path, const std::string& pepper);

// kind "ADMIN" or "GUEST": AUTH/USER_<kind> and AUTH/PASS_<kind> decrypted, role "admin" or
// "user" (empty for another kind). Without a file, or when either value is missing or cannot be
// decrypted, both fall back together: ("admin" | "guest", the kind's fallback password, role).
Account oldUsersGateway(const std::string& kind, const std::string& path, const AccountSettings& settings);

// AES-256-CBC decryption without padding removal, then zero bytes trimmed from both ends, then
// invalid UTF-8 and U+FFFD trimmed from both ends. Empty for an empty ciphertext, for one that
// is not a whole number of blocks, and for a key or iv of the wrong size.
std::string ase256decode(const std::string& ciphertext, const std::string& key, const std::string& iv);

// Standard base64 with "=" padding. Decoding stops at the first character that does not fit;
// what was decoded before it is returned and `complete` is set to false.
std::string Base64Decode(const std::string& text, bool* complete = nullptr);

}  // namespace dbHelper
