// Claims after a pass over the fixture: the role each account's legacy claims give it in its
// companies, and the root-company claims of super-administrators and "b" administrators.
#include <gtest/gtest.h>

#include "importer/claimCases.h"
#include "importer/fullImport.h"

namespace e2e {
namespace {

using Set = std::set<std::string>;

TEST_F(FullImport, RolesFollowTheLegacyClaimsPrecedence) {
  std::map<std::string, Set> actual;
  for (const auto& row : ids_->Rows("SELECT userId, companyId, role, service, claim, options FROM claims "
                                    "WHERE userId NOT IN ('superAdmin', 'slaveAdmin', 'guest')")) {
    auto bar = row.find('|');
    actual[row.substr(0, bar)].insert(row.substr(bar + 1));
  }
  for (const auto& c : ClaimCases()) {
    Set expected;
    for (const auto& claim : c.claims) expected.insert(claim + "|||");  // no service, claim, options
    EXPECT_EQ(actual[c.account], expected) << c.account;
    actual.erase(c.account);
  }
  // Nobody else: not the other accounts, not a super-administrator without an account.
  for (const auto& [user, claims] : actual) EXPECT_TRUE(claims.empty()) << user;
}

TEST_F(FullImport, RootCompanyAdministratorsAreLinkedToIt) {
  Set expected = {"superAdmin", "slaveAdmin", "guest"};
  for (const auto& c : ClaimCases()) {
    for (const auto& claim : c.claims)
      if (claim.rfind("default|", 0) == 0) expected.insert(c.account);
  }
  EXPECT_EQ(ids_->RowSet("SELECT userId FROM usercompany WHERE companyId = 'default'"), expected);
}

}  // namespace
}  // namespace e2e
