// Password checks for stored hashes (bcrypt and the legacy salted MD5), bcrypt hashing for new
// passwords, and random API keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "dbHelper/dbIface/fields.h"

namespace dbIface {

// Success when `password` matches `stored`: a bcrypt hash ("$2a$", "$2b$", "$2y$") or a legacy
// hash, the lower-case hex MD5 of legacySalt + password + legacySalt. An empty stored value
// matches nothing ("wrong password").
Error CheckPass(const std::string& stored, const std::string& password, const std::string& legacySalt);

// `count` characters drawn uniformly from a-z0-9 with a cryptographically secure source;
// "" for count <= 0.
std::string RandStringRunes(int64_t count);

// A "$2a$" bcrypt hash of `password` with a fresh random salt. Passwords longer than 72 bytes
// (bcrypt would silently ignore the rest) or holding a NUL byte are refused.
std::pair<std::string, Error> BcryptHash(const std::string& password, int cost = 10);

}  // namespace dbIface
