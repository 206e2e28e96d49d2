// One importer pass over the whole legacy fixture, shared by the tests of a suite (ctest starts
// a program per test, so there each test pays for one pass; other suites may reuse the
// destination in between, so each suite runs its own pass).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importer/e2e.h"

namespace e2e {

// Super-administrators of the fixture run: an account that is also a "b" administrator, and
// an id no account has (its claim and link are refused without a report).
inline constexpr const char* kSuperAdmins = "cl-sa-badmin,ghost";
inline constexpr const char* kResetPassword = "resetpassword";

class FullImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  static std::string Destination();
  // A SQL condition: the column holds a time taken during the run.
  static std::string DuringRun(const std::string& column);

  static inline std::string prefix_;
  static inline testsupport::ProcessResult result_;
  static inline std::vector<Section> sections_;
  static inline std::unique_ptr<Ids> ids_;
  static inline int64_t started_ = 0;
  static inline int64_t ended_ = 0;
};

}  // namespace e2e
