// Password checks against bcrypt and legacy hashes, bcrypt hashing, random API keys.
#include <gtest/gtest.h>

#include <map>

#include "dbHelper/dbIface/checkPass.h"

using namespace dbIface;

namespace {

// Only the legacy checks depend on this salt: the last legacy check passes a different one and the
// same stored value no longer matches.
const std::string kSalt = "plumex_#*%&";
// MD5("plumex_#*%&" "secret" "plumex_#*%&") and MD5("plumex_#*%&" "plumex_#*%&").
const std::string kLegacySecret = "0d1b2bfe8103f6b171e900fe671d5b09";
const std::string kLegacyEmpty = "b9f56cdf374d5c6c27835faf5b011953";

// "$2a$10$" is bcrypt variant 2a at cost 10, and a bcrypt string is always 60 characters: the
// 7-character prefix, 22 characters of salt and 31 of hash.
TEST(BcryptHash, MakesCostTenHashesThatMatchOnlyTheirPassword) {
  auto [hash, err] = BcryptHash("secret");
  ASSERT_EQ(err, std::nullopt);
  EXPECT_EQ(hash.substr(0, 7), "$2a$10$");
  EXPECT_EQ(hash.size(), 60u);
  EXPECT_EQ(CheckPass(hash, "secret", kSalt), std::nullopt);
  // Near misses must each be rejected: other case, an added trailing blank, the empty password and
  // a prefix one character short.
  for (const char* other : {"Secret", "secret ", "", "secre"})
    EXPECT_NE(CheckPass(hash, other, kSalt), std::nullopt);
  EXPECT_NE(BcryptHash("secret").first, hash);  // a fresh salt each time

  // The empty password is hashed like any other and matches only itself.
  auto [empty, err2] = BcryptHash("");
  ASSERT_EQ(err2, std::nullopt);
  EXPECT_EQ(CheckPass(empty, "", kSalt), std::nullopt);
  EXPECT_NE(CheckPass(empty, "x", kSalt), std::nullopt);
}

// bcrypt reads at most 72 bytes, so 72 is accepted while 73 gets an error and an empty hash
// instead of a hash that would ignore the tail.
TEST(BcryptHash, RefusesPasswordsBcryptWouldCutShort) {
  EXPECT_EQ(BcryptHash(std::string(72, 'x')).second, std::nullopt);
  auto [hash, err] = BcryptHash(std::string(73, 'x'));
  EXPECT_EQ(err, "bcrypt: password length exceeds 72 bytes");
  EXPECT_EQ(hash, "");
  // An embedded NUL is refused because bcrypt would stop reading at it; cost 3 is refused because
  // bcrypt's smallest cost is 4.
  EXPECT_NE(BcryptHash(std::string("ab\0cd", 5)).second, std::nullopt);
  EXPECT_NE(BcryptHash("x", 3).second, std::nullopt);
}

TEST(CheckPass, AcceptsTheBcryptVariantsAndReportsUnreadableHashes) {
  // Cost 4 is the smallest bcrypt allows, which keeps this test fast.
  auto [hash, err] = BcryptHash("pw", 4);
  ASSERT_EQ(err, std::nullopt);
  // The variants differ from $2a$ only in the prefix, so the same salt and hash under $2b$ or $2y$
  // must still verify.
  for (const char* prefix : {"$2b$", "$2y$"}) {
    std::string variant = prefix + hash.substr(4);
    EXPECT_EQ(CheckPass(variant, "pw", kSalt), std::nullopt) << prefix;
  }
  // A NUL would cut the password short inside crypt_r.
  EXPECT_NE(CheckPass(hash, std::string("pw\0x", 4), kSalt), std::nullopt);

  // The plain mismatch error is kept so that each unreadable hash below can be shown to give a
  // different error from a wrong password.
  const Error mismatch = CheckPass(hash, "other", kSalt);
  ASSERT_NE(mismatch, std::nullopt);
  const std::string unreadable[] = {
      "$2a$10$short",
      "$1$abcdefgh$" + std::string(22, 'a'),  // another crypt scheme
      "$2a$99$" + hash.substr(7),             // cost out of range
      "$2x$" + hash.substr(4),                // not a variant we write or read
      "$",
  };
  for (const auto& stored : unreadable) {
    Error e = CheckPass(stored, "pw", kSalt);
    ASSERT_NE(e, std::nullopt) << stored;
    EXPECT_NE(e, mismatch) << stored;
  }
}

// Legacy values are exactly 32 lower-case hex digits; upper case, 31 or 33 digits, another
// password or another salt all give "wrong password".
TEST(CheckPass, LegacyHashesMatchAsLowerCaseHexOnly) {
  EXPECT_EQ(CheckPass(kLegacySecret, "secret", kSalt), std::nullopt);
  EXPECT_EQ(CheckPass(kLegacyEmpty, "", kSalt), std::nullopt);
  std::string upper = kLegacySecret;
  for (char& c : upper) c = char(toupper(c));
  const std::pair<std::string, std::string> failing[] = {
      {upper, "secret"},
      {kLegacySecret, "Secret"},
      {kLegacySecret.substr(0, 31), "secret"},
      {kLegacySecret + "0", "secret"},
      {kLegacySecret, ""},
  };
  for (const auto& [stored, password] : failing)
    EXPECT_EQ(CheckPass(stored, password, kSalt), "wrong password");
  EXPECT_EQ(CheckPass(kLegacySecret, "secret", "other_salt!"), "wrong password");
}

// With nothing stored, even the empty password fails, so an account without a password cannot be
// entered by sending nothing.
TEST(CheckPass, AnEmptyStoredValueMatchesNothing) {
  EXPECT_EQ(CheckPass("", "", kSalt), "wrong password");
  EXPECT_EQ(CheckPass("", "secret", kSalt), "wrong password");
}

TEST(RandStringRunes, LengthAlphabetAndFreshness) {
  EXPECT_EQ(RandStringRunes(0), "");
  EXPECT_EQ(RandStringRunes(-5), "");
  const std::string a = RandStringRunes(64), b = RandStringRunes(64);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RandStringRunes(1000).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);
}

// 256 is not a multiple of 36: a plain modulo would make a-d 8/7 as likely as the rest, 14%
// above the mean; rejection sampling keeps every character within noise (here 5%, ~5 sigma).
TEST(RandStringRunes, EveryCharacterIsEquallyLikely) {
  const std::string s = RandStringRunes(36 * 10000);
  std::map<char, int> seen;
  for (char c : s) ++seen[c];
  ASSERT_EQ(seen.size(), 36u);
  for (auto [c, n] : seen) {
    EXPECT_GT(n, 9500) << c;
    EXPECT_LT(n, 10500) << c;
  }
}

}  // namespace
