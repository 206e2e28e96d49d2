// The Environment: the configuration file, the logger and the role and claim catalogues, with a
// getter for every configuration value. Built once per import pass and shared by reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "environment/ini.h"
#include "environment/logger.h"

namespace environment {

struct Role {
  std::map<std::string, std::map<std::string, std::string>> services;
  std::string comment;
};
using RolesT = std::map<std::string, Role>;

struct Claim {
  std::string comment;
  std::vector<std::string> options;
};
using ClaimsT = std::map<std::string, std::map<std::string, Claim>>;

struct TokenParams {
  std::string version;
  std::string secret;
  std::string guestBroker;
  std::string issuer;
  std::string audience;
  int64_t tokenExp = 0;
  int64_t refreshExp = 0;
};

struct DBImportParams {
  std::string driver;
  std::string prefix;
  std::vector<std::string> superAdminIds;
};

class Environment {
 public:
  Environment(const std::string& cfgFileName, const std::string& appFileName);

  std::chrono::system_clock::time_point upTS;
  std::string version = "1.0";
  std::string versionToken;
  std::string cfgFileName;
  std::string appFileName;
  std::string httpPath;
  // Reading a key with a default leaves the default in this in-memory document.
  mutable IniFile cfg;
  std::shared_ptr<Logger> Log;
  RolesT Roles;
  ClaimsT Claims;

  // (driver, connection text with the driver's options appended)
  std::pair<std::string, std::string> GetDB() const;
  DBImportParams GetDBImport() const;
  std::chrono::nanoseconds GetSyncPeriod() const;
  std::string GetRootApiKey() const;
  std::string GetOldPassPath() const;
  std::string GetBsConfigPath() const;
  TokenParams GetTokenPar() const;

  // Secrets that were built into the legacy platform, now settings with the same defaults.
  std::string GetLegacySalt() const;             // [DB] LEGACY_SALT
  std::string GetSuperAdminPepper() const;       // [DB] SUPER_ADMIN_PEPPER
  std::string GetAccountKeyPhrase() const;       // [DB] ACCOUNT_KEY_PHRASE
  std::string GetAccountIvPhrase() const;        // [DB] ACCOUNT_IV_PHRASE
  std::string GetAdminFallbackPassword() const;  // [DB] ADMIN_FALLBACK_PASSWORD
  std::string GetGuestFallbackPassword() const;  // [DB] GUEST_FALLBACK_PASSWORD
  std::string GetResetPassword() const;          // [DB_IMPORT] RESET_PASSWORD
  // [DB_IMPORT] CHUNK_ROWS: destination rows the importer writes per statement, 1 to 10000
  // (1: row by row); anything else is the default, 1000.
  size_t GetChunkRows() const;

 private:
  void initLog();
  void initClaims();
  void initRoles();
};

std::shared_ptr<Environment> NewEnvironment(const std::string& cfgFileName, const std::string& appFileName);

}  // namespace environment
