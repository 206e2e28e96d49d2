// The role-precedence cases of the fixture: one legacy account each (b_id 501 on, lk_id 601
// on, in this order), with the claims a pass must give it.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace e2e {

struct ClaimCase {
  std::string account;
  std::set<std::string> claims;  // "company|role"
};

inline const std::vector<ClaimCase>& ClaimCases() {
  static const std::vector<ClaimCase> cases = {
      // lk integrator wins over lk admin, for every company of the account
      {"cl-integ", {"company#1|integrator", "company#4|integrator"}},
      {"cl-operator", {"company#1|integrator"}},
      {"cl-adjuster", {"company#1|adjuster"}},   // adjuster before customer
      {"cl-customer", {"company#1|userMaster"}},  // customer before viewer
      // a "b" administrator also gets the root company, by its best list
      {"cl-viewer-badmin", {"company#1|userSlave", "default|userMaster"}},
      {"cl-dlsender", {"company#1|userSlave"}},
      {"cl-auth-badmin", {"company#1|admin", "default|admin"}},
      {"cl-lkadmin-badmin", {"company#1|developer", "default|developer"}},
      {"cl-integ-badmin", {"company#1|integrator", "default|integrator"}},
      {"cl-badmin-only", {"default|userMaster"}},
      {"cl-sa-badmin", {"default|superAdmin"}},  // super-administrator: no second root claim
      {"cl-norel", {}},                          // no company: nothing, "b" admin or not
      {"cl-badjson", {}},                        // claims that are not a JSON array of texts
      {"cl-mixed", {}},
      {"cl-replaced", {"company#1|adjuster"}},  // a later row for the same service replaces
      {"cl-exact", {}},                         // names match exactly
      {"cl-authadmin", {"company#1|admin"}},
      {"cl-otherservice", {}},
  };
  return cases;
}

}  // namespace e2e
