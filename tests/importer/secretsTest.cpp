// No secret of the configuration, of the legacy account files or of the legacy rows reaches the
// log file, standard error or standard output: a pass runs with a known value in every secret
// place, including failures that make the server quote a secret in its error.
#include <gtest/gtest.h>

#include "dbHelper/dbIface/checkPass.h"
#include "importer/e2e.h"
#include "importer/faults.h"
#include "support/legacyFiles.h"
#include "support/testEnv.h"

namespace e2e {
namespace {

constexpr const char* kUser = "imp_secret";
constexpr const char* kDsnPassword = "Dsn-Pa55w0rd-7f3e";

// The fixture creates a server account for the importer to log in with, so that the account's
// password is a value the test knows and can search for. SetUp returns without touching the server
// when RequireMysql reports false, and TearDown drops the account only when prefix_ is not empty.
class Secrets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RequireMysql(prefix_)) return;
    // The account is dropped before it is created so that an account left over from an interrupted
    // run does not make CREATE USER fail. The grant on every schema lets the importer read the
    // legacy databases and write the destination.
    testsupport::ExecOnServer(prefix_, std::string("DROP USER IF EXISTS '") + kUser +
                                           "'@'127.0.0.1'; CREATE USER '" + kUser +
                                           "'@'127.0.0.1' IDENTIFIED BY '" + kDsnPassword +
                                           "'; GRANT ALL ON *.* TO '" + kUser + "'@'127.0.0.1'");
  }
  void TearDown() override {
    if (!prefix_.empty())
      testsupport::ExecOnServer(prefix_, std::string("DROP USER IF EXISTS '") + kUser + "'@'127.0.0.1'");
  }
  // Server prefix the test works against. The test body builds the importer's DSN by replacing
  // everything before its first '@' with this account's name and password.
  std::string prefix_;
};

TEST_F(Secrets, NoSecretReachesTheLogOrTheStandardStreams) {
  // The four fields are the key phrase, the IV phrase and the admin and guest fallback passwords.
  // The same settings encrypt the values written to accounts.ini and are handed to the importer
  // through the configuration, so the importer can decrypt those values only with these secrets.
  const dbHelper::AccountSettings account{"key-phrase-secret-0123456789abcdefgh", "iv-secret-ab",
                                          "adminFallbackSecret", "guestFallbackSecret"};
  const std::string adminLogin = "legacy-admin@example.com", adminPassword = "AdminPassSecret";
  const std::string bsId = "bs-id-secret", pepper = "pepperSecretValue";
  // The key is 13 letters followed by 53 copies of 'q', 66 characters in all.
  const std::string rootApiKey = "rootkeysecret" + std::string(53, 'q');
  const std::string apiKey = "apiKeySecret-910-abc", hash = "passwdHashSecret-0f0f";
  // The super-admin password appears in no input file. It is derived as the SHA-256 of bsId
  // followed by pepper, written as hex with the high nibble first, and cut to 8 characters, which
  // covers the first four digest bytes. For example, a leading byte of 0xA7 gives "a7". Listing it
  // makes the check cover a password the importer derives, as well as the ones it is given.
  const std::string superAdminPassword = [&] {
    static const char hex[] = "0123456789abcdef";
    std::string digest = helperTest::Sha256(bsId + pepper), out;
    for (unsigned char b : digest) out += {hex[b >> 4], hex[b & 15]};
    return out.substr(0, 8);
  }();
  // Each entry is searched for in standard error, standard output and the log. Literal entries are
  // the values written into the configuration text further down.
  const std::vector<std::string> secrets = {kDsnPassword,
                                            account.keyPhrase,
                                            account.ivPhrase,
                                            account.adminFallbackPassword,
                                            account.guestFallbackPassword,
                                            adminPassword,
                                            bsId,
                                            pepper,
                                            superAdminPassword,
                                            rootApiKey,
                                            "salt_#Secret!",
                                            "resetPasswordSecret",
                                            "tokenSigningSecret",
                                            apiKey,
                                            hash,
                                            "legacy-key-2"};

  LoadLegacy(prefix_, true);
  // A company whose key another one repeats (the server's duplicate-key error quotes it), and an
  // account refused for a repeated e-mail while it carries a password hash.
  testsupport::ExecOnServer(
      prefix_, "INSERT INTO telecom_dev.contractors (id, shortName, apikey) VALUES (910, 'Secret Co', '" +
                   apiKey + "'), (911, 'Secret Twin', '" + apiKey +
                   "');\n"
                   "INSERT INTO zorvatMaster.accounts (account_id, headEmail, phone, passwdHash) VALUES "
                   "('acc-s1', 'dup@example.com', '+79000000911', ''), "
                   "('acc-s2', 'dup@example.com', '+79000000912', '" +
                   hash + "');");

  std::string dir = testsupport::TempDir();
  testsupport::WriteFile(
      dir + "/accounts.ini",
      "[AUTH]\nUSER_ADMIN = " + helperTest::Stored(account, helperTest::PadMarker(adminLogin)) +
          "\nPASS_ADMIN = " + helperTest::Stored(account, helperTest::PadMarker(adminPassword)) + "\n");
  testsupport::WriteFile(dir + "/bs.ini", "[BASE_STATION]\nBS_ID = " + bsId + "\n");
  std::string server = prefix_;
  // Replaces the characters from position 0 up to the first '@'. For example, "u@host/" becomes
  // "<kUser>:<kDsnPassword>@host/", so the importer authenticates with the DSN password.
  server.replace(0, server.find('@'), std::string(kUser) + ":" + kDsnPassword);
  Settings settings;
  settings.resetPassword = "resetPasswordSecret";
  std::string config = WriteConfig(server, settings);
  // The appended sections put every remaining secret into the configuration. The trace level makes
  // the log as detailed as the importer allows, so a leak is most likely to show.
  testsupport::WriteFile(
      config, testsupport::ReadFile(config) +
                  "\n[LOG]\nLEVEL = trace\n"
                  "[DB]\nROOT_APIKEY = " +
                  rootApiKey + "\nOLD_PASS_PATH = " + dir + "/accounts.ini\nBS_CONFIG = " + dir +
                  "/bs.ini\nLEGACY_SALT = salt_#Secret!\n"
                  "SUPER_ADMIN_PEPPER = " +
                  pepper + "\nACCOUNT_KEY_PHRASE = " + account.keyPhrase + "\nACCOUNT_IV_PHRASE = " +
                  account.ivPhrase + "\nADMIN_FALLBACK_PASSWORD = " + account.adminFallbackPassword +
                  "\nGUEST_FALLBACK_PASSWORD = " + account.guestFallbackPassword +
                  "\n[TOKEN]\nSECRET = tokenSigningSecret\n");

  auto run = RunImporter(config);
  ExpectCleanEnd(run);
  // Stops before the leak checks if the importer failed, and prints at most the first 3000
  // characters of standard error.
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
  // The log sits next to the configuration file. For example, ".../cfg/importer.ini" gives
  // ".../cfg/importer.log".
  std::string log = testsupport::ReadFile(config.substr(0, config.rfind('/')) + "/importer.log");
  // An empty log would pass every check below without proving anything.
  ASSERT_FALSE(log.empty());
  for (const auto& secret : secrets) {
    EXPECT_EQ(run.err.find(secret), std::string::npos) << secret << " on standard error";
    EXPECT_EQ(run.out.find(secret), std::string::npos) << secret << " on standard output";
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log";
  }

  // The secrets were in use: the root key, the decrypted administrator login, the reset password.
  const std::string destination = server + kDestination;
  // The destination holds the root key, which shows the configured key was read and used even
  // though it was never printed.
  EXPECT_EQ(testsupport::QueryRows(destination, "SELECT apiKey FROM companies WHERE companyId = 'default'"),
            std::vector<std::string>{rootApiKey});
  EXPECT_EQ(testsupport::QueryRows(destination, "SELECT email FROM users WHERE userId = 'slaveAdmin'"),
            std::vector<std::string>{adminLogin});
  auto stored = testsupport::QueryRows(destination, "SELECT password FROM users WHERE userId = 'guest'");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(dbIface::CheckPass(stored[0], "resetPasswordSecret", "salt_#Secret!"));
  // The repeated key is refused and reported with the key masked in the server's words too.
  bool masked = false;
  // Only reports in the Companies section count. For each report that carries the masked
  // duplicate-key text for the twin company, masked records whether its apiKey field is empty. The
  // default "x" makes a report with no apiKey field count as unmasked.
  for (const auto& r : SectionOf(Sections(run.err), "Start import Companies").Reports())
    if (r.error.find("Duplicate entry '***'") != std::string::npos &&
        r.value.value("shortName", "") == "Secret Twin")
      masked = r.value.value("apiKey", "x").empty();
  EXPECT_TRUE(masked) << run.err.substr(0, 3000);
}

}  // namespace
}  // namespace e2e
