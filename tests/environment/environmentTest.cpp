/*
 * Tests that NewEnvironment builds its settings from a configuration file written into a fresh
 * scratch directory, or from no file at all. Each test checks the public fields and getters, and
 * the side files such as the log. Defaults are checked both as returned values and as text written
 * back into the in-memory cfg document. Parameterised cases pin single-key edge cases: durations,
 * comma lists, driver options, empty values, integer forms and level names. Further tests cover an
 * unparsable configuration, an unopenable log, lenient JSON decoding of the claims and roles
 * catalogues, and that secret values never reach the log, standard error or standard output.
 */
#include <gtest/gtest.h>

#include <functional>

#include "environment/environment.h"
#include "scratchDir.h"

namespace environment {
namespace {

using namespace std::chrono_literals;

// Builds an Environment in a scratch directory; the log goes to <dir>/prog.log unless the
// configuration says otherwise, and stdout is captured while it is built.
struct Built {
  // Shared ownership as returned by NewEnvironment; stdoutText holds everything printed during
  // construction, which is where configuration and log-file open failures are reported.
  std::shared_ptr<Environment> env;
  std::string stdoutText;
};

// With ini null no file is written, so cfg names a missing prog.ini and every key falls back to
// its default. The program path dir/prog is what the default log and database paths derive from,
// as the first test shows.
Built Build(const envtest::ScratchDir& dir, const std::string* ini) {
  std::string cfg = ini ? dir.Write("prog.ini", *ini) : dir.File("prog.ini");
  ::testing::internal::CaptureStdout();
  // Capture starts just before construction so messages printed while opening the configuration
  // and log file end up in stdoutText rather than the test output.
  auto env = NewEnvironment(cfg, dir.File("prog"));
  return {env, ::testing::internal::GetCapturedStdout()};
}

TEST(Environment, WithoutAConfigFileEveryKeyTakesItsDefault) {
  envtest::ScratchDir dir;
  // No configuration file exists, so every getter below returns its built-in default.
  Built b = Build(dir, nullptr);
  const Environment& env = *b.env;
  // A missing configuration file is reported on standard output, but construction still succeeds.
  EXPECT_EQ(b.stdoutText,
            "Fail to open ini file: open " + dir.File("prog.ini") + ": no such file or directory\n");

  EXPECT_EQ(env.version, "1.0");
  EXPECT_EQ(env.versionToken, "2.0");
  EXPECT_EQ(env.httpPath, "/auth");
  EXPECT_EQ(env.cfgFileName, dir.File("prog.ini"));
  EXPECT_EQ(env.appFileName, dir.File("prog"));
  EXPECT_EQ(env.Log->GetLevel(), Level::Info);
  // The sqlite3 default database sits next to the program as prog.db and gets "?_foreign_keys=on"
  // appended.
  EXPECT_EQ(env.GetDB(), std::make_pair(std::string("sqlite3"), dir.File("prog.db") + "?_foreign_keys=on"));
  DBImportParams import = env.GetDBImport();
  EXPECT_EQ(import.driver, "mysql");
  // The import prefix defaults to the same prog.db path even though the import driver defaults to
  // mysql.
  EXPECT_EQ(import.prefix, dir.File("prog.db"));
  // An absent id list splits into one empty string, not an empty vector; SuperAdminsEmpty below
  // shows the same for an empty value.
  EXPECT_EQ(import.superAdminIds, std::vector<std::string>{""});
  EXPECT_EQ(env.GetSyncPeriod(), 1s);
  EXPECT_EQ(env.GetOldPassPath(), "");
  EXPECT_EQ(env.GetBsConfigPath(), "");

  // With no configured key a 66-character key of lowercase letters and digits is produced; only
  // its length and alphabet are fixed, not its content.
  std::string key = env.GetRootApiKey();
  EXPECT_EQ(key.size(), 66u);
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);

  TokenParams token = env.GetTokenPar();
  EXPECT_EQ(token.version, "2.0");
  // The legacy salt checked below shares this default.
  EXPECT_EQ(token.secret, "plumex_#*%&");
  EXPECT_EQ(token.tokenExp, 600);
  EXPECT_EQ(token.refreshExp, 3600);
  EXPECT_FALSE(token.issuer.empty());
  EXPECT_FALSE(token.audience.empty());
  // Only the scheme and the start of the user part of the default broker URL are fixed here.
  EXPECT_EQ(token.guestBroker.rfind("amqp://guest:", 0), 0u);

  EXPECT_EQ(env.GetLegacySalt(), "plumex_#*%&");
  EXPECT_EQ(env.GetSuperAdminPepper(), "quietbrookfendersalp");
  EXPECT_EQ(env.GetResetPassword(), "mintgorplaveh");
  // Only lengths are checked for these default phrases and fallback passwords.
  EXPECT_EQ(env.GetAccountKeyPhrase().size(), 35u);
  EXPECT_EQ(env.GetAccountIvPhrase().size(), 12u);
  EXPECT_EQ(env.GetAdminFallbackPassword().size(), 5u);
  EXPECT_EQ(env.GetGuestFallbackPassword().size(), 5u);

  // Defaults read so far are now part of the in-memory document.
  EXPECT_EQ(env.cfg.Get("DB", "DRIVER"), "sqlite3");
  // The default log path is the program path plus ".log".
  EXPECT_EQ(env.cfg.Get("LOG", "PATH"), dir.File("prog.log"));
  // The period is stored back in its textual form, not as a count of seconds.
  EXPECT_EQ(env.cfg.Get("SYNC", "PERIOD"), "1s");
  EXPECT_EQ(env.cfg.Get("TOKEN", "JWT_EXP"), "600");

  // The log file is the program's path with ".log"; the missing catalogues were logged there.
  std::string log = envtest::ReadFile(dir.File("prog.log"));
  // The catalogue paths default to the bare names claims.json and roles.json. These fail to open
  // here, and each failure becomes an error entry in the log rather than a line on standard
  // output.
  EXPECT_NE(log.find("Fail to open file: open claims.json: no such file or directory"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Fail to open file: open roles.json: no such file or directory"), std::string::npos)
      << log;
  // A failed catalogue leaves its map empty without stopping construction.
  EXPECT_TRUE(env.Claims.empty());
  EXPECT_TRUE(env.Roles.empty());
}

TEST(Environment, ReadsEveryKeyFromTheConfigFile) {
  envtest::ScratchDir dir;
  // The unsectioned "user" key is expanded by %(user)s in both database paths. OLD_PASS_PATH and
  // BS_CONFIG use the ':' separator. JWT_EXP and RT_EXP use hexadecimal and leading-zero octal
  // forms.
  std::string ini =
      "user = importer\n"
      "[HTTP]\nPATH = /api/auth\n"
      "[LOG]\nPATH = " +
      dir.File("custom.log") +
      "\nLEVEL = debug\n"
      "[DB]\nDRIVER = mysql\nPATH = %(user)s:pw@tcp(localhost:3306)/auth\nROOT_APIKEY = rootkey\n"
      "OLD_PASS_PATH: /etc/legacy/pass.ini\nBS_CONFIG: /etc/legacy/bs.ini\nLEGACY_SALT = salt\n"
      "SUPER_ADMIN_PEPPER = pepper\nACCOUNT_KEY_PHRASE = keyphrase\nACCOUNT_IV_PHRASE = ivphrase\n"
      "ADMIN_FALLBACK_PASSWORD = adminpw\nGUEST_FALLBACK_PASSWORD = guestpw\n"
      "[DB_IMPORT]\nDRIVER = mysql\nPATH = %(user)s:pw@tcp(legacy:3306)/\nSUPER_ADMIN_USER_ID = 7,12\n"
      "RESET_PASSWORD = resetpw\n"
      "[SYNC]\nPERIOD = 1h30m\n"
      "[TOKEN]\nVERSION = 3.1\nSECRET = s3cret\nJWT_EXP = 0x10\nRT_EXP = 010\nISS = iss.host\nAUD = "
      "aud.host\n"
      "RABBIT_GUEST_API_CONNECTION = amqp://g:g@broker:5672/\n"
      "[GENERAL]\nCLAIMS_PATH = " +
      dir.File("claims.json") + "\nROLES_PATH = " + dir.File("roles.json") + "\n";
  // Empty JSON objects make both catalogues readable, so nothing is logged.
  dir.Write("claims.json", "{}");
  dir.Write("roles.json", "{}");
  Built b = Build(dir, &ini);
  const Environment& env = *b.env;
  // Nothing is printed when the configuration and the log file open without error.
  EXPECT_EQ(b.stdoutText, "");

  EXPECT_EQ(env.httpPath, "/api/auth");
  EXPECT_EQ(env.versionToken, "3.1");
  EXPECT_EQ(env.Log->GetLevel(), Level::Debug);
  // For mysql "?multiStatements=true" is appended to the expanded path: "%(user)s:pw@…" becomes
  // "importer:pw@…".
  EXPECT_EQ(env.GetDB(),
            std::make_pair(std::string("mysql"),
                           std::string("importer:pw@tcp(localhost:3306)/auth?multiStatements=true")));
  DBImportParams import = env.GetDBImport();
  EXPECT_EQ(import.driver, "mysql");
  // The import prefix is expanded but gets no options appended.
  EXPECT_EQ(import.prefix, "importer:pw@tcp(legacy:3306)/");
  // "7,12" is split at the comma into two ids.
  EXPECT_EQ(import.superAdminIds, (std::vector<std::string>{"7", "12"}));
  // The duration text 1h30m gives 90 minutes.
  EXPECT_EQ(env.GetSyncPeriod(), 90min);
  EXPECT_EQ(env.GetRootApiKey(), "rootkey");
  EXPECT_EQ(env.GetOldPassPath(), "/etc/legacy/pass.ini");
  EXPECT_EQ(env.GetBsConfigPath(), "/etc/legacy/bs.ini");
  TokenParams token = env.GetTokenPar();
  EXPECT_EQ(token.version, "3.1");
  EXPECT_EQ(token.secret, "s3cret");
  // "0x10" reads as hexadecimal 16, and "010" reads as octal 8 because of its leading zero.
  EXPECT_EQ(token.tokenExp, 16);
  EXPECT_EQ(token.refreshExp, 8);
  EXPECT_EQ(token.issuer, "iss.host");
  EXPECT_EQ(token.audience, "aud.host");
  EXPECT_EQ(token.guestBroker, "amqp://g:g@broker:5672/");
  EXPECT_EQ(env.GetLegacySalt(), "salt");
  EXPECT_EQ(env.GetSuperAdminPepper(), "pepper");
  EXPECT_EQ(env.GetAccountKeyPhrase(), "keyphrase");
  EXPECT_EQ(env.GetAccountIvPhrase(), "ivphrase");
  EXPECT_EQ(env.GetAdminFallbackPassword(), "adminpw");
  EXPECT_EQ(env.GetGuestFallbackPassword(), "guestpw");
  EXPECT_EQ(env.GetResetPassword(), "resetpw");

  // Both catalogues were readable, so nothing was logged, and the default log file was not made.
  EXPECT_EQ(envtest::ReadFile(dir.File("custom.log")), "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("prog.log")));
}

// One configuration line against the value a getter makes of it.
struct GetterCase {
  // name doubles as the generated test name, so it must contain only letters, digits or
  // underscores.
  std::string name, ini;
  // Runs the assertions for one case against the built Environment.
  std::function<void(const Environment&)> check;
};

class EnvironmentGetter : public ::testing::TestWithParam<GetterCase> {};

TEST_P(EnvironmentGetter, Gives) {
  envtest::ScratchDir dir;
  Built b = Build(dir, &GetParam().ini);
  GetParam().check(*b.env);
}

// Each case is one small configuration and the value a getter or field makes of it.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, EnvironmentGetter,
    ::testing::Values(
        GetterCase{"PeriodMinutes", "[SYNC]\nPERIOD = 2m\n",
                   [](const Environment& e) { EXPECT_EQ(e.GetSyncPeriod(), 120s); }},
        GetterCase{"PeriodUnparsable", "[SYNC]\nPERIOD = abc\n",
                   [](const Environment& e) {
                     // An unparsable period falls back to one second.
                     EXPECT_EQ(e.GetSyncPeriod(), 1s);
                     // The fallback text replaces "abc" in the in-memory document.
                     EXPECT_EQ(e.cfg.Get("SYNC", "PERIOD"), "1s");
                   }},
        GetterCase{"PeriodEmpty", "[SYNC]\nPERIOD =\n",
                   [](const Environment& e) { EXPECT_EQ(e.GetSyncPeriod(), 1s); }},
        GetterCase{"SuperAdminsKeepEmptyPieces", "[DB_IMPORT]\nSUPER_ADMIN_USER_ID = a,,b\n",
                   [](const Environment& e) {
                     // Splitting keeps empty pieces: "a,,b" gives three entries, the middle one
                     // empty.
                     EXPECT_EQ(e.GetDBImport().superAdminIds, (std::vector<std::string>{"a", "", "b"}));
                   }},
        GetterCase{"SuperAdminsTrailingComma", "[DB_IMPORT]\nSUPER_ADMIN_USER_ID = a,\n",
                   [](const Environment& e) {
                     // A trailing comma yields a trailing empty id.
                     EXPECT_EQ(e.GetDBImport().superAdminIds, (std::vector<std::string>{"a", ""}));
                   }},
        GetterCase{"SuperAdminsEmpty", "[DB_IMPORT]\nSUPER_ADMIN_USER_ID =\n",
                   [](const Environment& e) {
                     EXPECT_EQ(e.GetDBImport().superAdminIds, std::vector<std::string>{""});
                   }},
        GetterCase{
            "SqliteOptions", "[DB]\nDRIVER = sqlite3\nPATH = /var/lib/auth.db\n",
            [](const Environment& e) { EXPECT_EQ(e.GetDB().second, "/var/lib/auth.db?_foreign_keys=on"); }},
        GetterCase{"OtherDriverNoOptions", "[DB]\nDRIVER = postgres\nPATH = host=x\n",
                   [](const Environment& e) {
                     // Drivers other than sqlite3 and mysql get no options appended.
                     EXPECT_EQ(e.GetDB(), std::make_pair(std::string("postgres"), std::string("host=x")));
                   }},
        GetterCase{"DriverIsCaseSensitive", "[DB]\nDRIVER = MySQL\nPATH = p\n",
                   [](const Environment& e) { EXPECT_EQ(e.GetDB().second, "p"); }},
        GetterCase{"EmptyValueIsAbsent", "[DB]\nDRIVER =\n[TOKEN]\nVERSION =\n[HTTP]\nPATH=\n",
                   [](const Environment& e) {
                     // An empty value counts as absent, so each of these three keys takes its
                     // default.
                     EXPECT_EQ(e.GetDB().first, "sqlite3");
                     EXPECT_EQ(e.versionToken, "2.0");
                     EXPECT_EQ(e.httpPath, "/auth");
                   }},
        GetterCase{"UnparsableIntegersTakeDefaults", "[TOKEN]\nJWT_EXP = ten\nRT_EXP = 0b102\n",
                   [](const Environment& e) {
                     // Neither "ten" nor "0b102" passes ParseInt, so both expiries keep their
                     // defaults of 600 and 3600.
                     EXPECT_EQ(e.GetTokenPar().tokenExp, 600);
                     EXPECT_EQ(e.GetTokenPar().refreshExp, 3600);
                   }},
        GetterCase{"LevelAnyCase", "[LOG]\nLEVEL = wArNiNg\n",
                   [](const Environment& e) { EXPECT_EQ(e.Log->GetLevel(), Level::Warning); }},
        GetterCase{"LevelWarn", "[LOG]\nLEVEL = WARN\n",
                   [](const Environment& e) { EXPECT_EQ(e.Log->GetLevel(), Level::Warning); }},
        GetterCase{"LevelUnknownIsInfo", "[LOG]\nLEVEL = chatty\n",
                   [](const Environment& e) { EXPECT_EQ(e.Log->GetLevel(), Level::Info); }}),
    [](const auto& info) { return info.param.name; });

// A syntax error discards the whole file, including the DRIVER line before the bad one. The
// parser's message is printed on standard output, and every key then takes its default.
TEST(Environment, UnparsableConfigFileIsReportedAndIgnored) {
  envtest::ScratchDir dir;
  std::string ini = "[DB]\nDRIVER = mysql\nnot a key line\n";
  Built b = Build(dir, &ini);
  EXPECT_EQ(b.stdoutText, "Fail to open ini file: key-value delimiter not found: not a key line\n");
  EXPECT_EQ(b.env->GetDB().first, "sqlite3");
}

// The log path lies inside a directory that does not exist. The open failure is printed on
// standard output and construction continues. Each later enabled entry then costs one notice on
// standard error instead of a log line.
TEST(Environment, UnopenableLogFileIsReportedAndEntriesAreDropped) {
  envtest::ScratchDir dir;
  std::string logPath = dir.File("missing/dir/app.log");
  std::string ini = "[LOG]\nPATH = " + logPath + "\n";
  ::testing::internal::CaptureStderr();
  Built b = Build(dir, &ini);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(b.stdoutText, "Fail to open log file: open " + logPath + ": no such file or directory\n");
  // The two missing catalogues each tried to log.
  EXPECT_EQ(err, "Failed to write to log, invalid argument\nFailed to write to log, invalid argument\n");
}

// Claims decode leniently: non-string array items become "", a non-array options field gives an
// empty list, field names match case-insensitively, and a non-object claim keeps its key with
// empty fields. The roles text has trailing words after the JSON, which is a syntax error.
TEST(Environment, CataloguesDecodeLenientlyAndIgnoreInvalidJson) {
  envtest::ScratchDir dir;
  std::string claims = dir.Write("claims.json", R"({
    "auth": {"read": {"comment": "may read", "options": ["own", 5, "all"]},
             "write": {"Comment": "case-insensitive field", "options": "not a list"},
             "odd": 3},
    "modems": 17
  })");
  std::string roles =
      dir.Write("roles.json",
                R"({"admin": {"services": {"auth": {"read": "all", "n": 1}}, "comment": "boss"}} trailing)");
  std::string ini =
      "[GENERAL]\nCLAIMS_PATH = " + claims + "\nROLES_PATH = " + roles + "\n[LOG]\nLEVEL = trace\n";
  Built b = Build(dir, &ini);
  const Environment& env = *b.env;

  // Both top-level keys are kept, even "modems" whose value is a number.
  ASSERT_EQ(env.Claims.size(), 2u);
  const auto& auth = env.Claims.at("auth");
  EXPECT_EQ(auth.at("read").comment, "may read");
  // The number 5 becomes an empty string and keeps its position among the options.
  EXPECT_EQ(auth.at("read").options, (std::vector<std::string>{"own", "", "all"}));
  EXPECT_EQ(auth.at("write").comment, "case-insensitive field");
  EXPECT_TRUE(auth.at("write").options.empty());
  // "odd" is not an object, yet its entry exists with an empty comment.
  EXPECT_EQ(auth.at("odd").comment, "");
  EXPECT_TRUE(env.Claims.at("modems").empty());
  EXPECT_TRUE(env.Roles.empty()) << "a syntax error decodes nothing";
  EXPECT_EQ(envtest::ReadFile(dir.File("prog.log")), "") << "decoding errors are not logged";

  // The same roles without trailing text decode, and the non-string service value "n": 1 becomes
  // "".
  dir.Write("roles.json", R"({"admin": {"services": {"auth": {"read": "all", "n": 1}}, "comment": "boss"}})");
  b = Build(dir, &ini);
  const Role& admin = b.env->Roles.at("admin");
  EXPECT_EQ(admin.comment, "boss");
  EXPECT_EQ(admin.services.at("auth"), (std::map<std::string, std::string>{{"read", "all"}, {"n", ""}}));
}

// Each of six secrets carries a distinct marker, and level trace lets every entry through. Each
// getter that reads a secret is called while standard error is captured, then the log, standard
// error and standard output are all searched.
TEST(Environment, SecretsNeverReachTheLogOrStandardError) {
  envtest::ScratchDir dir;
  std::string ini =
      "[LOG]\nLEVEL = trace\n[DB]\nDRIVER = mysql\nPATH = u:dsnSecret1@tcp(h:1)/d\nLEGACY_SALT = "
      "saltSecret2\n"
      "ACCOUNT_KEY_PHRASE = keySecret3\n[DB_IMPORT]\nPATH = u:dsnSecret4@tcp(h:1)/\nRESET_PASSWORD = "
      "resetSecret5\n"
      "[TOKEN]\nSECRET = tokenSecret6\n";
  ::testing::internal::CaptureStderr();
  Built b = Build(dir, &ini);
  const Environment& env = *b.env;
  env.GetDB();
  env.GetDBImport();
  env.GetTokenPar();
  env.GetLegacySalt();
  env.GetAccountKeyPhrase();
  env.GetResetPassword();
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string log = envtest::ReadFile(dir.File("prog.log"));
  // Searching for the marker suffixes also catches a secret logged inside a longer value such as a
  // whole DSN.
  for (const std::string secret : {"Secret1", "Secret2", "Secret3", "Secret4", "Secret5", "Secret6"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_EQ(err.find(secret), std::string::npos) << secret;
    EXPECT_EQ(b.stdoutText.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace environment
