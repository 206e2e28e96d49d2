// The users repository on both dialects: Copy and Create with their defaults, password hashing
// and the three checks (bcrypt and legacy hashes), the placeholder rule of reads, Update with
// its confirmation resets, Clean, codes, confirmations and the type-ahead search.
#include <openssl/evp.h>

#include <regex>

#include "repoTest.h"

namespace repotest {
namespace {

// Exercises the users repository against a real schema on each dialect, with a fresh fixture per
// test. SetUp builds the base schema and takes the repository. Each test writes rows through Copy,
// Create, Update or SetCode and reads them back through the reads and the three password checks.
// Copy stores the record as given, while Create assigns a new id and a bcrypt hash. The legacy MD5
// check depends on the salt that Settings puts into the configuration, and kSalt is the same value
// LegacyHash uses to build imported hashes.
const std::string kSalt = "testsa_!@#$";

// Builds the legacy hash the repository is expected to accept: the MD5 of salt, password and salt
// joined, written as lower-case hex, so the 16-byte digest gives 32 characters.
std::string LegacyHash(const std::string& password, const std::string& salt) {
  std::string input = salt + password + salt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    // The high nibble comes first, then the low one, so a byte 0xA7 becomes "a7".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

class UsersTest : public RepoTest {
 protected:
  // The legacy salt reaches the repository only through this setting, so a hash made with any
  // other salt must fail the check.
  std::map<std::string, std::string> Settings() const override { return {{"DB/LEGACY_SALT", kSalt}}; }
  void SetUp() override {
    RepoTest::SetUp();
    // A dialect that is not available skips the test, and returning here keeps SetUp from touching
    // a database that is not there.
    if (IsSkipped()) return;
    BaseSchema();
    users_ = Users();
  }
  // Reads one account by id and fails the test on an error. It still indexes the first row, since
  // even an unknown id comes back with one row, as the unknown-account test shows.
  DbUserInfo Read(const std::string& id) {
    auto [rows, err] = users_->GetById(id);
    EXPECT_FALSE(err) << id << ": " << err.value_or("");
    return rows[0];
  }
  std::shared_ptr<IDbUsers> users_;
};
REPO_TEST_ON_BOTH_DIALECTS(UsersTest);

TEST_P(UsersTest, CopyFillsTheDefaultsAndStoresNoPassword) {
  int64_t before = dbHelper::NowTS();
  // RequestLimit and BannedToTS are set only to show that Copy ignores them: both read back as
  // their column defaults.
  DbUserInfo u{.UserId = "legacy-1", .RequestLimit = 7, .BannedToTS = 99};
  ASSERT_FALSE(users_->Copy(u));
  int64_t after = dbHelper::NowTS();
  auto got = Read("legacy-1");
  EXPECT_EQ(got.Password, "");
  EXPECT_EQ(got.Email, "legacy-1");  // ids of 32 characters or fewer stay in the e-mail
  EXPECT_EQ(got.Phone, "");
  EXPECT_EQ(got.EmailConfirm, false);
  EXPECT_EQ(got.PhoneConfirm, false);
  EXPECT_EQ(got.CompanyId, "default");
  EXPECT_EQ(got.SessionLimit, 5);
  EXPECT_EQ(got.RequestLimit, 100);  // not in the insert: the column defaults
  EXPECT_EQ(got.BannedToTS, 0);
  // Copy stamps CreateTS between the two clock readings, and LastTS starts equal to it.
  EXPECT_GE(got.CreateTS, before);
  EXPECT_LE(got.CreateTS, after);
  EXPECT_EQ(got.LastTS, got.CreateTS);
  // Copy stores no password, and an empty stored password matches no input, not even the empty one
  // or the id itself.
  for (const std::string pw : {"", "x", "legacy-1"})
    EXPECT_EQ(users_->CheckPassId("legacy-1", pw), "wrong password");

  DbUserInfo again{.UserId = "legacy-1", .Email = "other@x", .Phone = "+1"};
  EXPECT_TRUE(users_->Copy(again));  // the driver's duplicate-key error
}

TEST_P(UsersTest, PlaceholderRuleOfReads) {
  DbUserInfo anon{};  // a 36-character UUID id, no e-mail, no phone
  ASSERT_FALSE(users_->Copy(anon));
  // Copy filled in the missing id through the record it was given.
  ASSERT_EQ(anon.UserId.size(), 36u);
  DbUserInfo guest{.UserId = "guest"};
  ASSERT_FALSE(users_->Copy(guest));

  auto a = Read(anon.UserId);
  EXPECT_EQ(a.Email, "");
  EXPECT_EQ(a.Phone, "");
  auto g = Read("guest");
  EXPECT_EQ(g.Email, "guest");
  EXPECT_EQ(g.Phone, "");
  // The placeholder is what is stored, so the id finds the account by e-mail and phone.
  auto [byEmail, err1] = users_->GetByEmail(anon.UserId);
  ASSERT_FALSE(err1);
  EXPECT_EQ(byEmail[0].UserId, anon.UserId);
  EXPECT_EQ(byEmail[0].Email, "");
  auto [byPhone, err2] = users_->GetByPhone("guest");
  ASSERT_FALSE(err2);
  EXPECT_EQ(byPhone[0].UserId, "guest");
  EXPECT_EQ(byPhone[0].Phone, "");

  // Listing every account applies the same rule: no phone comes back holding the id.
  auto [listed, err3] = users_->GetLike(Unset<DbUserInfo>(), "userId", 0, 10, false);
  ASSERT_FALSE(err3);
  for (const auto& u : listed) EXPECT_EQ(u.Phone, "") << u.UserId;
}

TEST_P(UsersTest, ReadsOfUnknownAccountsSayWhatWasLookedFor) {
  // Each case pairs a read with the password check on the same key, and both must report the same
  // "not exist" text.
  struct Case {
    std::function<std::pair<std::vector<DbUserInfo>, Error>()> read;
    std::function<Error()> check;
    std::string text;
  };
  std::vector<Case> cases = {
      {[&] { return users_->GetById("nobody"); }, [&] { return users_->CheckPassId("nobody", "pw"); },
       "userId not exist"},
      {[&] { return users_->GetByEmail("no@x"); }, [&] { return users_->CheckPassEmail("no@x", "pw"); },
       "email not exist"},
      {[&] { return users_->GetByPhone("+0"); }, [&] { return users_->CheckPassPhone("+0", "pw"); },
       "phone not exist"},
  };
  for (const auto& c : cases) {
    auto [rows, err] = c.read();
    EXPECT_EQ(err, c.text);
    // The error still comes with one row.
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(c.check(), c.text);
  }
  // Deleting an unknown id is not an error.
  EXPECT_FALSE(users_->DeleteById("nobody"));
}

TEST_P(UsersTest, CreateHashesWithBcryptAndAssignsAFreshId) {
  DbUserInfo u{.UserId = "chosen", .Email = "ann@x", .Phone = "+7", .Password = "s3cret"};
  ASSERT_FALSE(users_->Create(u));
  // Create ignores the id it is given and writes the new one back into the record; the third group
  // starting with 1 marks a time-based (version 1) UUID.
  EXPECT_NE(u.UserId, "chosen");
  EXPECT_TRUE(std::regex_match(u.UserId,
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
  // The stored value is a bcrypt hash with the "2a" prefix and cost 10, left in the record and
  // equal to what a read returns.
  EXPECT_EQ(u.Password.rfind("$2a$10$", 0), 0u) << u.Password;
  EXPECT_EQ(Read(u.UserId).Password, u.Password);

  EXPECT_FALSE(users_->CheckPassId(u.UserId, "s3cret"));
  EXPECT_FALSE(users_->CheckPassEmail("ann@x", "s3cret"));
  EXPECT_FALSE(users_->CheckPassPhone("+7", "s3cret"));
  // The check is case-sensitive: one changed letter fails.
  EXPECT_EQ(users_->CheckPassEmail("ann@x", "S3cret"), "wrong password");

  DbUserInfo empty{.Email = "empty@x"};  // the empty password is hashed too, and then matches
  ASSERT_FALSE(users_->Create(empty));
  EXPECT_FALSE(users_->CheckPassEmail("empty@x", ""));
  EXPECT_EQ(users_->CheckPassEmail("empty@x", "x"), "wrong password");
}

// bcrypt takes at most 72 bytes. A 73-byte password fails with the library's error in both Create
// and ChangePass, and the failed call leaves no row and no changed hash behind.
TEST_P(UsersTest, PasswordsBeyond72BytesAreRefusedAndChangeNothing) {
  const std::string tooLong(73, 'p');
  DbUserInfo u{.Email = "long@x", .Password = tooLong};
  EXPECT_EQ(users_->Create(u), "bcrypt: password length exceeds 72 bytes");
  // A count of 0 shows that the failed Create inserted nothing.
  EXPECT_EQ(users_->CountLike(Unset<DbUserInfo>(), false).first, 0);

  DbUserInfo ok{.Email = "ok@x", .Password = "old"};
  ASSERT_FALSE(users_->Create(ok));
  EXPECT_EQ(users_->ChangePass(ok.UserId, tooLong), "bcrypt: password length exceeds 72 bytes");
  EXPECT_FALSE(users_->CheckPassId(ok.UserId, "old"));

  // Exactly 72 bytes is accepted and replaces the old hash.
  ASSERT_FALSE(users_->ChangePass(ok.UserId, std::string(72, 'p')));
  EXPECT_FALSE(users_->CheckPassId(ok.UserId, std::string(72, 'p')));
  EXPECT_EQ(users_->CheckPassId(ok.UserId, "old"), "wrong password");
  // Changing the password of an unknown id reports no error.
  EXPECT_FALSE(users_->ChangePass("nobody", "x"));
}

// Imported accounts keep the legacy salted MD5; the salt comes from the configuration.
TEST_P(UsersTest, LegacyHashesMatchWithTheConfiguredSalt) {
  DbUserInfo imported{.UserId = "42", .Email = "old@x", .Password = LegacyHash("pa55", kSalt)};
  ASSERT_FALSE(users_->Copy(imported));
  DbUserInfo upper{.UserId = "43", .Email = "up@x", .Password = LegacyHash("pa55", kSalt)};
  // The same digest in upper case no longer matches, because the check compares the hex text as
  // stored.
  for (auto& ch : upper.Password) ch = static_cast<char>(toupper(ch));
  ASSERT_FALSE(users_->Copy(upper));
  // The same password hashed with a different salt is refused, since only the configured salt is
  // tried.
  DbUserInfo otherSalt{.UserId = "44", .Email = "salt@x", .Password = LegacyHash("pa55", "plumex_#*%&")};
  ASSERT_FALSE(users_->Copy(otherSalt));

  EXPECT_FALSE(users_->CheckPassEmail("old@x", "pa55"));
  EXPECT_EQ(users_->CheckPassEmail("old@x", "pa56"), "wrong password");
  EXPECT_EQ(users_->CheckPassEmail("up@x", "pa55"), "wrong password");
  EXPECT_EQ(users_->CheckPassEmail("salt@x", "pa55"), "wrong password");
}

TEST_P(UsersTest, UpdateChangesProfileAndResetsChangedConfirmations) {
  DbUserInfo u{.UserId = "ann",
               .Email = "ann@x",
               .Phone = "+1",
               .FirstName = "Ann",
               .SessionLimit = 4,
               .BirthdayTS = 1000,
               .EmailConfirm = true,
               .PhoneConfirm = true};
  ASSERT_FALSE(users_->Copy(u));
  // The codes are set here only so that their timestamp can be compared after the updates below.
  ASSERT_FALSE(users_->SetCode("ann", "ec", "pc"));
  int64_t codeTS = std::get<2>(users_->GetCode("ann"));

  // Same e-mail, new phone; 0 leaves the session limit alone.
  DbUserInfo change{.UserId = "ann", .Email = "ann@x", .Phone = "+2", .LastName = "Lee", .SessionLimit = 0};
  ASSERT_FALSE(users_->Update(change));
  auto got = Read("ann");
  EXPECT_EQ(got.EmailConfirm, true);
  // The phone changed from +1 to +2, so only PhoneConfirm drops, and the unchanged e-mail keeps
  // its confirmation.
  EXPECT_EQ(got.PhoneConfirm, false);
  EXPECT_EQ(got.Phone, "+2");
  EXPECT_EQ(got.LastName, "Lee");
  // The change record's FirstName is empty, and the stored "Ann" stays.
  EXPECT_EQ(got.FirstName, "Ann");
  EXPECT_EQ(got.SessionLimit, 4);

  // A change record built from the unset record touches only what it sets: the unset marker in
  // its integers is not written.
  auto partial = Unset<DbUserInfo>();
  partial.UserId = "ann";
  partial.Email = "ann@new";
  partial.RequestLimit = 9;
  ASSERT_FALSE(users_->Update(partial));
  got = Read("ann");
  EXPECT_EQ(got.Email, "ann@new");
  // The e-mail changed, so its confirmation is reset.
  EXPECT_EQ(got.EmailConfirm, false);
  EXPECT_EQ(got.RequestLimit, 9);
  EXPECT_EQ(got.SessionLimit, 4);
  EXPECT_EQ(got.BirthdayTS, 1000);
  EXPECT_EQ(got.BannedToTS, 0);
  // Update does not move the code timestamp taken before it.
  EXPECT_EQ(std::get<2>(users_->GetCode("ann")), codeTS);
  // Update never writes the password.
  EXPECT_EQ(got.Password, "");

  // A clash with another account's unique e-mail is the driver's error.
  DbUserInfo bob{.UserId = "bob", .Email = "bob@x"};
  ASSERT_FALSE(users_->Copy(bob));
  partial.Email = "bob@x";
  // partial still carries UserId "ann", and its e-mail now clashes with bob's.
  EXPECT_TRUE(users_->Update(partial));
}

TEST_P(UsersTest, CleanDeletesByFilterAndRefusesAnEmptyOne) {
  for (int64_t ts : {100, 200, 300}) {
    DbUserInfo u{.UserId = "u" + std::to_string(ts), .CreateTS = ts};
    ASSERT_FALSE(users_->Copy(u));
  }
  // A filter that sets nothing would match every account, so Clean refuses it and all three rows
  // remain.
  EXPECT_EQ(users_->Clean(Unset<DbUserInfo>()), "empty filter");
  EXPECT_EQ(users_->CountLike(Unset<DbUserInfo>(), false).first, 3);

  auto upTo200 = Unset<DbUserInfo>();
  // In the filter, -200 removed u100 and u200 and kept u300, so the negative value acts as an
  // upper bound that includes 200.
  upTo200.CreateTS = -200;
  ASSERT_FALSE(users_->Clean(upTo200));
  auto [rows, err] = users_->GetLike(Unset<DbUserInfo>(), "", 0, 10, false);
  ASSERT_FALSE(err);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].UserId, "u300");

  auto hostile = Unset<DbUserInfo>();
  // The quotes go in as part of the value. No account has that id, so nothing is deleted and one
  // account remains.
  hostile.UserId = "x') OR ('1'='1";
  EXPECT_FALSE(users_->Clean(hostile));
  EXPECT_EQ(users_->CountLike(Unset<DbUserInfo>(), false).first, 1);
}

TEST_P(UsersTest, CodesAndConfirmations) {
  // An unknown id yields empty codes, time 0 and no error, rather than "not exist".
  EXPECT_EQ(users_->GetCode("nobody"),
            (std::tuple<std::string, std::string, int64_t, Error>{"", "", 0, std::nullopt}));
  DbUserInfo u{.UserId = "ann"};
  ASSERT_FALSE(users_->Copy(u));

  int64_t before = dbHelper::NowTS();
  ASSERT_FALSE(users_->SetCode("ann", "", ""));  // still stamps the time
  auto [e0, p0, ts0, err0] = users_->GetCode("ann");
  EXPECT_EQ(e0, "");
  EXPECT_EQ(p0, "");
  EXPECT_GE(ts0, before);

  ASSERT_FALSE(users_->SetCode("ann", "e-123", ""));
  // An empty code leaves the stored one as it is, so after these two calls both codes remain.
  ASSERT_FALSE(users_->SetCode("ann", "", "p-456"));
  auto [e1, p1, ts1, err1] = users_->GetCode("ann");
  EXPECT_EQ(e1, "e-123");
  EXPECT_EQ(p1, "p-456");
  EXPECT_FALSE(err1);
  // Reads of whole rows never hand out the codes.
  auto got = Read("ann");
  EXPECT_EQ(got.EmailCode, "");
  EXPECT_EQ(got.PhoneCode, "");
  auto [listed, err] = users_->GetLike(Unset<DbUserInfo>(), "", 0, 10, false);
  ASSERT_FALSE(err);
  EXPECT_EQ(listed[0].EmailCode, "");

  // The two confirmations are set separately: clearing the e-mail one later leaves the phone one
  // set.
  ASSERT_FALSE(users_->ConfirmEmail("ann", true));
  EXPECT_EQ(Read("ann").EmailConfirm, true);
  EXPECT_EQ(Read("ann").PhoneConfirm, false);
  ASSERT_FALSE(users_->ConfirmPhone("ann", true));
  ASSERT_FALSE(users_->ConfirmEmail("ann", false));
  EXPECT_EQ(Read("ann").EmailConfirm, false);
  EXPECT_EQ(Read("ann").PhoneConfirm, true);
}

TEST_P(UsersTest, SearchOrderPagingAndTypeAhead) {
  struct Person {
    std::string id, first, middle, last;
  };
  for (const auto& p : std::vector<Person>{{"u1", "Anna", "Maria", "Lee"},
                                           {"u2", "Annabel", "", "Long"},
                                           {"u3", "Boris", "Ivanovich", "Lee"},
                                           {"u4", "Анна", "", "Ли"}}) {
    DbUserInfo u{.UserId = p.id, .FirstName = p.first, .MiddleName = p.middle, .LastName = p.last};
    ASSERT_FALSE(users_->Copy(u));
  }
  auto filter = Unset<DbUserInfo>();
  filter.FirstName = "Anna";
  filter.LastName = "Lee";
  auto ids = [&](bool orFlag, const std::string& order, int64_t offset, int64_t limit) {
    auto [rows, err] = users_->GetLike(filter, order, offset, limit, orFlag);
    EXPECT_FALSE(err) << err.value_or("");
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.UserId);
    return out;
  };
  // With AND only u1 has both Anna and Lee. With OR, u2 joins through Annabel, which contains
  // Anna, and u3 through Lee, while u4's Cyrillic names match neither.
  EXPECT_EQ(ids(false, "userId", 0, 10), (std::vector<std::string>{"u1"}));
  // "-userId" sorts in descending order, and offset 1 with limit 1 then picks the second row, u2.
  EXPECT_EQ(ids(true, "-userId", 0, 10), (std::vector<std::string>{"u3", "u2", "u1"}));
  EXPECT_EQ(ids(true, "-userId", 1, 1), (std::vector<std::string>{"u2"}));
  // CountLike counts what GetLike matches, without paging: 3 with OR and 1 with AND.
  EXPECT_EQ(users_->CountLike(filter, true).first, 3);
  EXPECT_EQ(users_->CountLike(filter, false).first, 1);

  // Type-ahead: three characters or fewer do not filter; each entry is filled afresh.
  auto [some, err1] = users_->GetLikeSimple({.FirstName = "Ann"}, false);
  ASSERT_FALSE(err1);
  // "Ann" has three characters, so it does not filter and all four accounts come back.
  EXPECT_EQ(some.size(), 4u);
  auto [anna, err2] = users_->GetLikeSimple({.FirstName = "Anna"}, false);
  ASSERT_FALSE(err2);
  ASSERT_EQ(anna.size(), 2u);
  // u2 has no middle name, so an empty value here shows its entry did not keep u1's "Maria".
  for (const auto& s : anna) EXPECT_EQ(s.MiddleName, s.UserId == "u1" ? "Maria" : "") << s.UserId;
  // The Cyrillic name has four characters, so it filters, and it matches only u4.
  auto [cyr, err3] = users_->GetLikeSimple({.FirstName = "Анна"}, false);
  ASSERT_FALSE(err3);
  ASSERT_EQ(cyr.size(), 1u);
  EXPECT_EQ(cyr[0].UserId, "u4");
  // The short id is stored as the phone but reads back empty.
  EXPECT_EQ(cyr[0].Phone, "");
}

}  // namespace
}  // namespace repotest
