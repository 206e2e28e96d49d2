/*
 * Runs one importer pass per test suite on a freshly loaded fixture and keeps its result, stderr
 * sections, id mapping and start and end times in static members for every test; SetUp fails each
 * test if that pass exited non-zero.
 */
#include "importer/fullImport.h"

#include "support/testEnv.h"

namespace e2e {

void FullImport::SetUpTestSuite() {
  auto prefix = testsupport::MysqlDsnPrefix();
  if (!prefix) return;
  prefix_ = *prefix;
  LoadLegacy(prefix_, true);
  Settings settings;
  settings.superAdmins = kSuperAdmins;
  settings.resetPassword = kResetPassword;
  std::string config = WriteConfig(prefix_, settings);
  started_ = Now();
  result_ = RunImporter(config);
  ended_ = Now();
  sections_ = Sections(result_.err);
  ids_ = std::make_unique<Ids>(Destination());
}

void FullImport::SetUp() {
  std::string prefix;
  if (!testsupport::RequireMysql(prefix)) return;
  ASSERT_EQ(result_.status, 0) << result_.err;
}

std::string FullImport::Destination() { return prefix_ + kDestination; }

std::string FullImport::DuringRun(const std::string& column) {
  // Bounds are inclusive: started 100 and ended 160 give (col BETWEEN 100 AND 160).
  return "(" + column + " BETWEEN " + std::to_string(started_) + " AND " + std::to_string(ended_) + ")";
}

}  // namespace e2e
