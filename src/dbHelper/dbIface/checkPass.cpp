// bcrypt through libcrypt's crypt_r, MD5 and randomness through OpenSSL.
#include "dbHelper/dbIface/checkPass.h"

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace dbIface {
namespace {

// bcrypt uses at most 72 bytes of the password, so BcryptHash refuses longer input instead of
// producing a hash in which the tail of the password would not count.
constexpr size_t kBcryptMaxPassword = 72;
// A bcrypt hash is a 7-character prefix such as "$2a$10$", then 22 salt characters, then 31 hash
// characters: 7 + 22 + 31 = 60.
constexpr size_t kBcryptHashLength = 60;
// CheckPass returns this for an empty stored value and for a legacy mismatch; the two bcrypt texts
// below come only from the '$' path.
const char* const kWrongPassword = "wrong password";
const char* const kBcryptMismatch = "crypto/bcrypt: hashedPassword is not the hash of the given password";
const char* const kBcryptUnreadable = "crypto/bcrypt: hashedSecret is not a readable bcrypt hash";

void FillRandom(unsigned char* buf, size_t n) {
  // Without a working secure source no key or salt may be made at all.
  if (RAND_bytes(buf, static_cast<int>(n)) != 1) {
    std::fputs("dbIface: the secure random source failed\n", stderr);
    std::abort();
  }
}

// Only the length and one of the three prefixes are checked here; crypt_r judges the cost digits
// and the salt characters.
bool IsBcryptHash(const std::string& s) {
  return s.size() == kBcryptHashLength &&
         (s.starts_with("$2a$") || s.starts_with("$2b$") || s.starts_with("$2y$"));
}

// crypt_r's result for `setting`, or "" when libcrypt refuses the setting.
std::string Crypt(const std::string& password, const char* setting) {
  auto data = std::make_unique<crypt_data>();  // ~32 KiB: keep it off the stack
  const char* out = crypt_r(password.c_str(), setting, data.get());
  // libcrypt reports a refused setting either with null or with a failure token that begins with
  // '*'; both become "", the single failure value that callers test.
  if (!out || out[0] == '*') return {};
  return out;
}

// Example: a digest byte 0xA3 becomes "a3", so the 16-byte MD5 digest gives 32 lower-case hex
// characters; the result is "" if the digest call fails, which CheckPass treats as a mismatch.
std::string LegacyHash(const std::string& salt, const std::string& password) {
  const std::string input = salt + password + salt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0xF];
  }
  return out;
}

// CRYPTO_memcmp takes the same time for any contents of a given length, so the comparison time
// does not reveal how many leading characters matched.
bool SameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Error CheckPass(const std::string& stored, const std::string& password, const std::string& legacySalt) {
  if (stored.empty()) return kWrongPassword;
  // Any stored value starting with '$' takes the bcrypt path; anything else is treated as a legacy
  // MD5 hex string built with legacySalt.
  if (stored[0] == '$') {
    if (!IsBcryptHash(stored)) return kBcryptUnreadable;
    // crypt_r reads a C string: a NUL would cut the password short.
    if (password.find('\0') != std::string::npos) return kBcryptMismatch;
    const std::string computed = Crypt(password, stored.c_str());
    // crypt_r refused the stored setting, for example a cost outside the range libcrypt accepts.
    if (computed.empty()) return kBcryptUnreadable;
    if (!SameBytes(computed, stored)) return kBcryptMismatch;
    return std::nullopt;
  }
  const std::string expected = LegacyHash(legacySalt, password);
  if (expected.empty() || !SameBytes(expected, stored)) return kWrongPassword;
  return std::nullopt;
}

std::string RandStringRunes(int64_t count) {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 252 = 7 * 36: bytes at or above it are drawn again, so every character is equally likely.
  constexpr unsigned limit = 256 - 256 % alphabet.size();
  std::string out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  unsigned char buf[128];
  // Each round draws 128 bytes; because bytes from 252 up are rejected, the number of rounds
  // needed for a given count can vary.
  while (out.size() < static_cast<size_t>(count)) {
    FillRandom(buf, sizeof buf);
    for (unsigned char b : buf) {
      if (b >= limit) continue;
      // Example: byte 40 gives 40 % 36 = 4, which is 'e'; byte 253 was skipped by the check above.
      out += alphabet[b % alphabet.size()];
      if (out.size() == static_cast<size_t>(count)) break;
    }
  }
  return out;
}

std::pair<std::string, Error> BcryptHash(const std::string& password, int cost) {
  if (password.size() > kBcryptMaxPassword) return {"", "bcrypt: password length exceeds 72 bytes"};
  if (password.find('\0') != std::string::npos) return {"", "bcrypt: password contains a NUL byte"};
  unsigned char salt[16];
  FillRandom(salt, sizeof salt);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // crypt_gensalt_rn encodes the cost and the 16 random bytes into the "$2a$" setting that crypt_r
  // then reads.
  if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(cost), reinterpret_cast<const char*>(salt),
                        sizeof salt, setting, sizeof setting))
    return {"", "bcrypt: cost " + std::to_string(cost) + " is outside the allowed range"};
  std::string hash = Crypt(password, setting);
  // Checks the shape of the result again, so an output that is not a 60-character bcrypt hash is
  // never returned as one.
  if (!IsBcryptHash(hash)) return {"", "bcrypt: hashing failed"};
  return {hash, std::nullopt};
}

}  // namespace dbIface
