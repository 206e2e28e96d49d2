// The destination after one pass over the fixture, table by table. New ids read as the legacy
// ids they translate ("company#1"); times stamped during the run read "now".
#include <gtest/gtest.h>

#include "dbHelper/dbIface/checkPass.h"
#include "importer/claimCases.h"
#include "importer/fullImport.h"

namespace e2e {
namespace {

using Set = std::set<std::string>;

// The column as "now" when it holds a time of the run, else its value.
std::string Stamp(const std::string& column) {
  return "IF(" + column + " BETWEEN @start AND @end, 'now', " + column + ")";
}

class Imported : public FullImport {
 protected:
  Set Rows(std::string query) const {
    for (auto pos = query.find("@start"); pos != std::string::npos; pos = query.find("@start"))
      query.replace(pos, 6, std::to_string(started_));
    for (auto pos = query.find("@end"); pos != std::string::npos; pos = query.find("@end"))
      query.replace(pos, 4, std::to_string(ended_));
    return ids_->RowSet(query);
  }
};

TEST_F(Imported, CompaniesLoseQuotesAndGetTheirZones) {
  EXPECT_EQ(Rows("SELECT companyId, shortName, fullName, timeZone, isFactory, inn FROM companies"),
            (Set{"default|Корневая компания|Корневая компания||0|",
                 "company#1|ООО Ромашка|Общество Ромашка|America/Argentina/Buenos_Aires|0|7700000001",
                 "company#2|Quotes|Quotes||1|",  // zone 9 has no name; full name of quotes only
                 "company#4|Factory|Factory Ltd|Europe/Moscow|1|"}));
  // A legacy key is kept, a missing one generated.
  EXPECT_EQ(Rows("SELECT companyId, IF(LENGTH(apiKey) = 64, 'generated', apiKey) FROM companies "
                 "WHERE companyId <> 'default'"),
            (Set{"company#1|generated", "company#2|legacy-key-2", "company#4|generated"}));
}

TEST_F(Imported, UsersKeepIdsHashesAndActivity) {
  EXPECT_EQ(
      Rows("SELECT userId, email, phone, password, lastName, firstName, middleName, emailConfirm, phoneConfirm, "
           "location, language, " + Stamp("createTS") + ", codeTS, birthdayTS, bannedToTS, " + Stamp("lastTS") +
           ", companyId FROM users WHERE userId LIKE 'acc-%'"),
      (Set{
          "acc-1|one@example.com|+70000000001|$2a$10$legacyhashlegacyhashlegacyhashlegacyhashlegacyhashle|Ivanov|"
          "Ivan|Ivanovich|1|0|Moscow|ru|1500000000|1500000100|641952000|0|1577923200|company#1",
          // No e-mail or phone: placeholders; activity 0 is not stored; no activity rows: last time 1.
          "acc-2|acc-2|acc-2|||||0|0|||1500000200|0|0|0|1|default",
          // Contractor 99 is no legacy contractor: the root company.
          "acc-4|four@example.com|+70000000004|||||0|0|||now|0|0|0|1|default",
          // Only NULL activity dates: the last time is the import's.
          "acc-null|null@example.com|+70000000005|||||0|0|||now|0|0|0|now|default",
          // Decoded up to b_id; no telecom user 0, so the root company.
          "acc-nullb|nullb@example.com|+70000000006|||||0|1|||now|0|0|0|1|default",
          "acc-dup1|dup1@example.com|+70000000007|||||0|0|||now|0|0|0|1|company#4",
          "acc-dup2|dup2@example.com|+70000000008|||||0|0|||now|0|0|0|1|company#4",
      }));
  // An empty legacy id gets a new one.
  EXPECT_EQ(Rows("SELECT LENGTH(userId) FROM users WHERE email = 'empty@example.com'"), (Set{"36"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM users"), (Set{"29"}));  // 3 built in, 8 + 18 imported
}

TEST_F(Imported, SharedAccountsLogInWithTheResetPassword) {
  for (const std::string user : {"slaveAdmin", "guest"}) {
    auto hash = testsupport::QueryRows(Destination(), "SELECT password FROM users WHERE userId = '" + user + "'");
    ASSERT_EQ(hash.size(), 1u) << user;
    EXPECT_FALSE(dbIface::CheckPass(hash[0], kResetPassword, "")) << user;
  }
}

TEST_F(Imported, UserCompanyLinksOfKnownPairs) {
  EXPECT_EQ(Rows("SELECT userId, companyId FROM usercompany WHERE userId NOT LIKE 'cl-%'"),
            (Set{"superAdmin|default", "slaveAdmin|default", "guest|default", "acc-1|company#1",
                 "acc-1|company#4", "acc-2|company#1"}));
}

TEST_F(Imported, ContractsFallBackToBuiltInOwners) {
  EXPECT_EQ(Rows("SELECT contractId, comment, number, companyId, creatorUserId, partnerUserId, " +
                 Stamp("createTS") + " FROM contracts WHERE contractId <> 'default'"),
            (Set{"contract#10|Contract 'A'|N-10|company#1|acc-2|acc-1|86400",
                 "contract#11||N-11|default|slaveAdmin|slaveAdmin|now",
                 "contract#12|unknown parties|N-12|default|slaveAdmin|slaveAdmin|946684800"}));
}

TEST_F(Imported, BatchesWithKnownContracts) {
  EXPECT_EQ(Rows("SELECT batchId, contractId, comment, description, " + Stamp("createTS") +
                 ", document, sender, receiver, latitude, longitude, device, warehouse FROM batches "
                 "WHERE batchId NOT IN ('delete', 'unknown')"),
            (Set{"batch#20|contract#10|its|say \"hi\"|1614816000|DOC-1||R|55.75|37.61|3|1",
                 "batch#23|contract#11|no place||now||S||0|0|0|0"}));
}

TEST_F(Imported, StationsWithTheirCommentsAndPins) {
  EXPECT_EQ(Rows("SELECT stationId, batchId, comment, " + Stamp("createTS") +
                 ", accessMode, accessCode FROM stations"),
            (Set{"4711|unknown|north\nxy\n|now|pinCodeSingle|4711", "4712|unknown||86400|pinCodeSingle|4712",
                 "4713|unknown|c\nsw\nhw\ncfg1\naddr\n|1614816000|pinCodeSingle|4713"}));
  EXPECT_EQ(Rows("SELECT stationId, companyId FROM stationcompany"), (Set{"4711|company#1"}));
}

TEST_F(Imported, ModemsOfTheRangeWithPinsFromTheirKeys) {
  EXPECT_EQ(Rows("SELECT modemId, batchId, comment, accessMode, accessCode, " + Stamp("createTS") +
                 " FROM modems"),
            (Set{
                "7000001|batch#20|RM-1|pinCodeSingle|6699|now",  // key 1a2b...
                "7000002|batch#20|RM-1|pinCodeSingle|0|now",     // key of three characters
                "7000003|delete|RM-2|pinCodeSingle|0|now",       // key zz...; no batch
                "7000004|delete|RM-2|pinCodeSingle|0|now",       // its batch was refused
                "7000005|batch#23||pinCodeSingle|496|now",       // +1f0; no denomination
                "7000006|batch#20|RM-1|pinCodeSingle|0|now",     // no key after one with a key
                "7000007|batch#20|RM-'9'|pinCodeSingle|8738|now",  // the later of two keys
                "11999999|batch#20|RM-1|pinCodeSingle|0|now",
            }));
  EXPECT_EQ(Rows("SELECT modemId, companyId FROM modemcompany"), (Set{"7000001|company#1"}));
}

TEST_F(Imported, TranslationLogHoldsEveryLegacyId) {
  Set expected = {
      "companyId|1|company#1", "companyId|2|company#2", "companyId|3|company#3", "companyId|4|company#4",
      "contractId|10|contract#10", "contractId|11|contract#11", "contractId|12|contract#12",
      "contractId|13|contract#13",  // refused records keep their translation
      "batchId|20|batch#20", "batchId|21|batch#21", "batchId|22|batch#22", "batchId|23|batch#23",
      "bId|0|acc-nullb", "bId|101|acc-1", "bId|102|acc-2", "bId|103|acc-3", "bId|104|acc-4", "bId|105|acc-null",
      "bId|106|acc-dup2",  // the later of two accounts with one b_id
      "lkId|0|acc-nullb", "lkId|201|acc-1", "lkId|202|acc-2", "lkId|203|acc-3", "lkId|204|acc-4",
      "lkId|205|acc-null", "lkId|207|acc-dup1", "lkId|208|acc-dup2",
  };
  int n = 0;
  for (const auto& c : ClaimCases()) {
    ++n;
    expected.insert("bId|" + std::to_string(500 + n) + "|" + c.account);
    expected.insert("lkId|" + std::to_string(600 + n) + "|" + c.account);
  }
  EXPECT_EQ(ids_->Log(), expected);
}

}  // namespace
}  // namespace e2e
