#include "environment/environment.h"

#include <cctype>
#include <cstdio>

#include "environment/duration.h"
#include "environment/fileText.h"

namespace environment {

namespace {

// Deployment defaults. The secrets must equal the legacy platform's for imported hashes and
// stored account files to match; a deployment with other values sets them in its configuration.
constexpr const char* kDefaultRootApiKey =
    "2u76nnp87i3zubh8vpgsv5uvvgj9esvim58dxnexyqjafevocq84cce3gfcfgnoocw";
constexpr const char* kDefaultTokenSecret = "plumex_#*%&";
constexpr const char* kDefaultIssuer = "auth.example.local";
constexpr const char* kDefaultAudience = "example.local";
constexpr const char* kDefaultGuestBroker = "amqp://guest:guest@localhost:5672/";
constexpr const char* kDefaultLegacySalt = "plumex_#*%&";
constexpr const char* kDefaultSuperAdminPepper = "quietbrookfendersalp";
constexpr const char* kDefaultAccountKeyPhrase = "hk6ksj49puculwq3i8o997f92zg6ew27pne";
constexpr const char* kDefaultAccountIvPhrase = "XqoGaePI0ytG";
constexpr const char* kDefaultAdminFallbackPassword = "qurgz";
constexpr const char* kDefaultGuestFallbackPassword = "yeohr";
constexpr const char* kDefaultResetPassword = "mintgorplaveh";
constexpr int64_t kDefaultChunkRows = 1000;
constexpr int64_t kMaxChunkRows = 10000;
constexpr std::chrono::nanoseconds kDefaultSyncPeriod = std::chrono::seconds(1);

// The catalogues are decoded leniently: a value of the wrong type becomes the empty value and the
// rest of the document still counts. Object keys match field names in any letter case.
using Json = nlohmann::json;

std::string TextOf(const Json& j) {
  return j.is_string() ? j.get<std::string>() : std::string();
}

bool FieldIs(const std::string& key, std::string_view field) {
  if (key.size() != field.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(key[i])) != field[i]) return false;
  return true;
}

template <typename T, typename Convert>
std::map<std::string, T> MapOf(const Json& j, Convert convert) {
  std::map<std::string, T> out;
  if (!j.is_object()) return out;
  for (const auto& [key, value] : j.items()) out[key] = convert(value);
  return out;
}

Role RoleOf(const Json& j) {
  Role role;
  if (!j.is_object()) return role;
  for (const auto& [key, value] : j.items()) {
    if (FieldIs(key, "comment")) {
      role.comment = TextOf(value);
    } else if (FieldIs(key, "services")) {
      role.services = MapOf<std::map<std::string, std::string>>(
          value, [](const Json& claims) { return MapOf<std::string>(claims, TextOf); });
    }
  }
  return role;
}

Claim ClaimOf(const Json& j) {
  Claim claim;
  if (!j.is_object()) return claim;
  for (const auto& [key, value] : j.items()) {
    if (FieldIs(key, "comment")) {
      claim.comment = TextOf(value);
    } else if (FieldIs(key, "options")) {
      claim.options.clear();
      if (value.is_array())
        for (const auto& option : value) claim.options.push_back(TextOf(option));
    }
  }
  return claim;
}

// Reads a catalogue file; an unreadable file is logged, invalid JSON leaves the catalogue empty.
template <typename T, typename Convert>
T LoadCatalogue(const std::string& path, Logger& log, Convert convert) {
  std::string content;
  std::string err = ReadWholeFile(path, content);
  if (!err.empty()) {
    log.Error("Fail to open file: " + err + "\n");
    return {};
  }
  Json document = Json::parse(content, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return {};
  return MapOf<typename T::mapped_type>(document, convert);
}

}  // namespace

Environment::Environment(const std::string& cfgFileName, const std::string& appFileName)
    : cfgFileName(cfgFileName), appFileName(appFileName) {
  version = "1.0";
  std::string err = cfg.Load(cfgFileName);
  if (!err.empty()) {
    std::printf("Fail to open ini file: %s\n", err.c_str());
    std::fflush(stdout);
  }
  httpPath = cfg.GetOr("HTTP", "PATH", "/auth");
  initLog();
  initClaims();
  initRoles();
  upTS = std::chrono::system_clock::now();
  versionToken = GetTokenPar().version;
}

void Environment::initLog() {
  Log = std::make_shared<Logger>();
  std::string err = Log->OpenFile(cfg.GetOr("LOG", "PATH", appFileName + ".log"));
  if (!err.empty()) {
    std::printf("Fail to open log file: %s\n", err.c_str());
    std::fflush(stdout);
  }
  Level level = Level::Info;
  ParseLevel(cfg.GetOr("LOG", "LEVEL", "INFO"), level);
  Log->SetLevel(level);
}

void Environment::initClaims() {
  Claims = LoadCatalogue<ClaimsT>(cfg.GetOr("GENERAL", "CLAIMS_PATH", "claims.json"), *Log,
                                  [](const Json& service) { return MapOf<Claim>(service, ClaimOf); });
}

void Environment::initRoles() {
  Roles = LoadCatalogue<RolesT>(cfg.GetOr("GENERAL", "ROLES_PATH", "roles.json"), *Log, RoleOf);
}

std::pair<std::string, std::string> Environment::GetDB() const {
  std::string driver = cfg.GetOr("DB", "DRIVER", "sqlite3");
  std::string path = cfg.GetOr("DB", "PATH", appFileName + ".db");
  if (driver == "sqlite3") path += "?_foreign_keys=on";
  if (driver == "mysql") path += "?multiStatements=true";
  return {driver, path};
}

DBImportParams Environment::GetDBImport() const {
  DBImportParams params;
  params.driver = cfg.GetOr("DB_IMPORT", "DRIVER", "mysql");
  params.prefix = cfg.GetOr("DB_IMPORT", "PATH", appFileName + ".db");
  std::string ids = cfg.GetOr("DB_IMPORT", "SUPER_ADMIN_USER_ID", "");
  for (size_t start = 0;;) {
    size_t comma = ids.find(',', start);
    params.superAdminIds.push_back(ids.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return params;
}

std::chrono::nanoseconds Environment::GetSyncPeriod() const {
  if (auto period = ParseDuration(cfg.Get("SYNC", "PERIOD"))) return *period;
  cfg.Set("SYNC", "PERIOD", "1s");
  return kDefaultSyncPeriod;
}

std::string Environment::GetRootApiKey() const {
  return cfg.GetOr("DB", "ROOT_APIKEY", kDefaultRootApiKey);
}
std::string Environment::GetOldPassPath() const {
  return cfg.GetOr("DB", "OLD_PASS_PATH", "");
}
std::string Environment::GetBsConfigPath() const {
  return cfg.GetOr("DB", "BS_CONFIG", "");
}

TokenParams Environment::GetTokenPar() const {
  TokenParams token;
  token.version = cfg.GetOr("TOKEN", "VERSION", "2.0");
  token.secret = cfg.GetOr("TOKEN", "SECRET", kDefaultTokenSecret);
  token.tokenExp = cfg.GetInt("TOKEN", "JWT_EXP", 600);
  token.refreshExp = cfg.GetInt("TOKEN", "RT_EXP", 3600);
  token.issuer = cfg.GetOr("TOKEN", "ISS", kDefaultIssuer);
  token.audience = cfg.GetOr("TOKEN", "AUD", kDefaultAudience);
  token.guestBroker = cfg.GetOr("TOKEN", "RABBIT_GUEST_API_CONNECTION", kDefaultGuestBroker);
  return token;
}

std::string Environment::GetLegacySalt() const {
  return cfg.GetOr("DB", "LEGACY_SALT", kDefaultLegacySalt);
}
std::string Environment::GetSuperAdminPepper() const {
  return cfg.GetOr("DB", "SUPER_ADMIN_PEPPER", kDefaultSuperAdminPepper);
}
std::string Environment::GetAccountKeyPhrase() const {
  return cfg.GetOr("DB", "ACCOUNT_KEY_PHRASE", kDefaultAccountKeyPhrase);
}
std::string Environment::GetAccountIvPhrase() const {
  return cfg.GetOr("DB", "ACCOUNT_IV_PHRASE", kDefaultAccountIvPhrase);
}
std::string Environment::GetAdminFallbackPassword() const {
  return cfg.GetOr("DB", "ADMIN_FALLBACK_PASSWORD", kDefaultAdminFallbackPassword);
}
std::string Environment::GetGuestFallbackPassword() const {
  return cfg.GetOr("DB", "GUEST_FALLBACK_PASSWORD", kDefaultGuestFallbackPassword);
}
std::string Environment::GetResetPassword() const {
  return cfg.GetOr("DB_IMPORT", "RESET_PASSWORD", kDefaultResetPassword);
}

size_t Environment::GetChunkRows() const {
  int64_t rows = cfg.GetInt("DB_IMPORT", "CHUNK_ROWS", kDefaultChunkRows);
  return rows >= 1 && rows <= kMaxChunkRows ? static_cast<size_t>(rows) : kDefaultChunkRows;
}

std::shared_ptr<Environment> NewEnvironment(const std::string& cfgFileName, const std::string& appFileName) {
  return std::make_shared<Environment>(cfgFileName, appFileName);
}

}  // namespace environment
