/*
 * Tests the readers of legacy account data: the superAdmin password derived from a station file
 * and a configured pepper, the encrypted login and password pairs of an INI account file, their
 * fallbacks, and the base64 and AES-256 decoding helpers beneath them. Encrypted values are built
 * with helperTest::Stored from the fixture's settings and written into INI files in a per-test
 * temporary directory. Each case compares a whole Account of login, password and role, so a wrong
 * role fails as surely as a wrong password.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dbHelper/oldUsersGateway.h"
#include "support/legacyFiles.h"
#include "support/testEnv.h"

namespace dbHelper {
namespace {

using namespace helperTest;

const AccountSettings kSettings{"k3yphrase0f35charactersabcdefghijkl", "iv4phrase012", "admpw", "gstpw"};

class Gateway : public ::testing::Test {
 protected:
  // Key and IV derived from the phrases, used to build a value by hand in
  // BothValuesFallBackTogether.
  std::string Key() const { return Sha256(kSettings.keyPhrase); }
  std::string Iv() const { return Md5(kSettings.ivPhrase); }
  std::string Stored(const std::string& padded) const { return helperTest::Stored(kSettings, padded); }
  std::string WriteFile(const std::string& name, const std::string& text) const {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir = testsupport::TempDir();
};

TEST_F(Gateway, SuperAdminPasswordIsTheHeadOfTheDigestOfStationIdAndPepper) {
  // sha256("quietbrookfendersalp") = 45c6166c...; sha256("BS-0042quietbrookfendersalp") = 62247152...
  const std::string pepper = "quietbrookfendersalp";
  // Only a readable file with BS_ID under [BASE_STATION] adds the station id; no path, a missing
  // file, a file without BS_ID and an unparsable file all fall back to the pepper alone.
  const std::string withId = WriteFile("bs.ini", "[BASE_STATION]\nBS_ID = BS-0042\n");
  const std::string withoutId = WriteFile("other.ini", "[BASE_STATION]\nNAME = x\n");
  const std::string broken = WriteFile("broken.ini", "[BASE_STATION\nBS_ID = BS-0042\n");
  struct Case {
    std::string path;
    std::string password;
  } cases[] = {
      {withId, "62247152"},    {"", "45c6166c"},     {dir + "/missing.ini", "45c6166c"},
      {withoutId, "45c6166c"}, {broken, "45c6166c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(superAdminGateway(c.path, pepper), Account("superAdmin", c.password, "superAdmin"));
  }
  // The pepper is the configured one, not a built-in.
  EXPECT_EQ(std::get<1>(superAdminGateway(withId, "pepperpepperpepperpe")), "f38a19f7");
}

// Marker and zero padding are both stripped, and a value of exactly one block keeps all 16 bytes.
// Decoding also drops incomplete sequences at either end and a trailing replacement character,
// while an invalid byte in the middle is kept.
TEST_F(Gateway, AccountFileDecryptsEveryPaddingForm) {
  struct Case {
    const char* name;
    std::string plain;  // what was encrypted
    std::string text;   // what comes back
  } cases[] = {
      {"marker padding", PadMarker("operator"), "operator"},
      {"marker padding over two blocks", PadMarker("ivanov@example.ru"), "ivanov@example.ru"},
      {"zero padding", PadZeros("s3cr3t"), "s3cr3t"},
      {"leading zeros", PadZeros(std::string("\0\0\0pw", 5)), "pw"},
      {"exactly one block", "abcdefghijklmnop", "abcdefghijklmnop"},
      {"multi-byte text", PadMarker("пароль"), "пароль"},
      {"replacement character at the end", PadZeros("name\xEF\xBF\xBD"), "name"},
      {"broken sequences at both ends",
       PadZeros("\xC3\xFF"
                "caf\xC3\xA9\xE2\x82"),
       "caf\xC3\xA9"},
      {"invalid byte inside is kept", PadMarker("a\x80z"), "a\x80z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The password stays fixed, so only the login varies between cases.
    const std::string path = WriteFile("old.ini", "[AUTH]\nUSER_ADMIN = " + Stored(c.plain) +
                                                      "\nPASS_ADMIN = " + Stored(PadMarker("pw")) + "\n");
    EXPECT_EQ(oldUsersGateway("ADMIN", path, kSettings), Account(c.text, "pw", "admin"));
  }
}

// The role follows the kind: ADMIN gives admin, GUEST gives user, and any other kind gives an
// empty role.
TEST_F(Gateway, RoleFollowsTheKind) {
  std::string text = "[AUTH]\n";
  for (std::string kind : {"ADMIN", "GUEST", "AUDITOR"})
    text += "USER_" + kind + " = " + Stored(PadMarker("login")) + "\nPASS_" + kind + " = " +
            Stored(PadZeros("pass")) + "\n";
  const std::string path = WriteFile("old.ini", text);
  EXPECT_EQ(oldUsersGateway("ADMIN", path, kSettings), Account("login", "pass", "admin"));
  EXPECT_EQ(oldUsersGateway("GUEST", path, kSettings), Account("login", "pass", "user"));
  EXPECT_EQ(oldUsersGateway("AUDITOR", path, kSettings), Account("login", "pass", ""));
}

// When anything is wrong with the file, login and password fall back together, never one alone:
// guest and admin get their configured fallbacks, and a kind with none gets an empty account.
TEST_F(Gateway, BothValuesFallBackTogether) {
  const std::string user = Stored(PadMarker("someone"));
  const std::string pass = Stored(PadMarker("secret"));
  // Truncating the ciphertext to 15 bytes leaves less than one 16-byte AES block.
  const std::string shortValue = Base64(Encrypt(PadMarker("someone"), Key(), Iv()).substr(0, 15));
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"no file configured", ""},
      {"file missing", dir + "/missing.ini"},
      {"unparsable file",
       WriteFile("bad.ini", "[AUTH\nUSER_GUEST = " + user + "\nPASS_GUEST = " + pass + "\n")},
      {"password missing", WriteFile("nopass.ini", "[AUTH]\nUSER_GUEST = " + user + "\n")},
      {"login empty", WriteFile("nouser.ini", "[AUTH]\nUSER_GUEST =\nPASS_GUEST = " + pass + "\n")},
      {"other section",
       WriteFile("section.ini", "[OLD]\nUSER_GUEST = " + user + "\nPASS_GUEST = " + pass + "\n")},
      {"value not a whole number of blocks",
       WriteFile("short.ini", "[AUTH]\nUSER_GUEST = " + shortValue + "\nPASS_GUEST = " + pass + "\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(oldUsersGateway("GUEST", c.path, kSettings), Account("guest", "gstpw", "user"));
    EXPECT_EQ(oldUsersGateway("ADMIN", c.path, kSettings), Account("admin", "admpw", "admin"));
    EXPECT_EQ(oldUsersGateway("AUDITOR", c.path, kSettings), Account("", "", ""));
  }
}

// The bytes after the stored value are not base64; the decodable prefix before them is still used,
// so the login decrypts.
TEST_F(Gateway, DecodableBase64PrefixIsUsed) {
  const std::string path =
      WriteFile("old.ini", "[AUTH]\nUSER_GUEST = " + Stored(PadMarker("visitor")) +
                               "!!trailing\nPASS_GUEST = " + Stored(PadMarker("pw")) + "\n");
  EXPECT_EQ(oldUsersGateway("GUEST", path, kSettings), Account("visitor", "pw", "user"));
}

// The four settings are read from the [DB] section of the environment's configuration.
TEST_F(Gateway, SettingsComeFromTheEnvironment) {
  const std::string cfg = WriteFile(
      "app.ini", "[LOG]\nPATH = " + dir + "/app.log\n[DB]\nACCOUNT_KEY_PHRASE = " + kSettings.keyPhrase +
                     "\nACCOUNT_IV_PHRASE = " + kSettings.ivPhrase +
                     "\nADMIN_FALLBACK_PASSWORD = admpw\nGUEST_FALLBACK_PASSWORD = gstpw\n");
  auto env = environment::NewEnvironment(cfg, dir + "/app");
  const AccountSettings s = AccountSettingsOf(*env);
  EXPECT_EQ(s.keyPhrase, kSettings.keyPhrase);
  EXPECT_EQ(s.ivPhrase, kSettings.ivPhrase);
  EXPECT_EQ(s.adminFallbackPassword, "admpw");
  EXPECT_EQ(s.guestFallbackPassword, "gstpw");
}

// Empty input, 15 bytes of input, a 31-byte key and a 15-byte IV each give an empty result instead
// of a failure.
TEST(Ase256decode, RefusesWhatCbcCannotDecrypt) {
  const std::string key(32, 'k'), iv(16, 'i');
  EXPECT_EQ(ase256decode("", key, iv), "");
  EXPECT_EQ(ase256decode(std::string(15, 'x'), key, iv), "");
  EXPECT_EQ(ase256decode(std::string(16, 'x'), key.substr(1), iv), "");
  EXPECT_EQ(ase256decode(std::string(16, 'x'), key, iv.substr(1)), "");
  // All zeros trims to nothing.
  EXPECT_EQ(ase256decode(Encrypt(std::string(32, '\0'), key, iv), key, iv), "");
}

// Decoding keeps whole groups up to the first one that is not valid base64 and reports through the
// flag whether the input was used in full.
TEST(Base64Decode, KeepsTheDecodablePrefix) {
  struct Case {
    std::string text;
    std::string bytes;
    bool complete;
  } cases[] = {
      {"", "", true},
      {"QQ==", "A", true},
      {"QUI=", "AB", true},
      {"QUJD", "ABC", true},
      {"QUJDRA==", "ABCD", true},
      {"+/8=", "\xfb\xff", true},
      {"QUJD!UJD", "ABC", false},
      {"QUJDRA", "ABC", false},  // an unpadded last group is not decodable
      {"QUJDR===", "ABC", false},
      {"QQ==QUJD", "A", false},
      {"QUJD RA==", "ABC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The flag starts opposite to the expected value, so each case shows that the decoder writes
    // it.
    bool complete = !c.complete;
    EXPECT_EQ(Base64Decode(c.text, &complete), c.bytes);
    EXPECT_EQ(complete, c.complete);
  }
}

}  // namespace
}  // namespace dbHelper
