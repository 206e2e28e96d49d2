// Text forms, all-unset records, search fragments in both dialects, exact conditions,
// assignments, ordering clauses and MergeStruct.
#include <gtest/gtest.h>

#include <functional>

#include "dbHelper/dbIface/sqlHelper.h"

using namespace dbIface;
using Texts = std::vector<std::string>;

namespace {

// FloatText writes the shortest mantissa that reads back exactly, a capital E, an exponent sign
// that is always present and at least two exponent digits, as in 0.1 giving 1E-01 and 1e100 giving
// 1E+100; the unset marker gives empty text.
TEST(TextForm, FloatsUseTheShortestMantissaAndASignedExponent) {
  const std::pair<double, const char*> cases[] = {
      {55.75, "5.575E+01"},
      {0.0, "0E+00"},
      {-0.5, "-5E-01"},
      {1e100, "1E+100"},
      {0.1, "1E-01"},
      {1.0 / 3, "3.333333333333333E-01"},
      {123456789.0, "1.23456789E+08"},
      {2.5e-5, "2.5E-05"},
      {5e-324, "5E-324"},
      {-1.7976931348623157e308, "-1.7976931348623157E+308"},
      {UnsetFloat, ""},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FloatText(value), text) << value;
}

TEST(TextForm, EachKindHasItsTextAndItsUnsetValue) {
  DbUserInfo u = Unset<DbUserInfo>();
  // The field is looked up by its declared name; "<no field>" makes a misspelt name fail visibly
  // rather than compare as empty.
  auto text = [&](const char* name) {
    for (const auto& f : Fields<DbUserInfo>())
      if (std::string(f.name) == name) return TextForm(f, u);
    return std::string("<no field>");
  };
  // Unset integers and unset optional booleans have empty text; once set, integers print in
  // decimal and booleans as 1 or 0.
  EXPECT_EQ(text("SessionLimit"), "");
  EXPECT_EQ(text("EmailConfirm"), "");
  u.SessionLimit = -5;
  u.RequestLimit = 0;
  u.EmailConfirm = true;
  u.PhoneConfirm = false;
  EXPECT_EQ(text("SessionLimit"), "-5");
  EXPECT_EQ(text("RequestLimit"), "0");
  EXPECT_EQ(text("EmailConfirm"), "1");
  EXPECT_EQ(text("PhoneConfirm"), "0");

  // The first field of DbModemAccess is its any-value modemId.
  DbModemAccess access;
  access.ModemId = 77;  // any-values are never set
  EXPECT_EQ(TextForm(Fields<DbModemAccess>()[0], access), "");
}

// An all-unset record gives no search, exact or assignment pair, yet StructToNamesValues still
// lists all 22 columns, userId first and companyId last, each with empty text.
TEST(Unset, AnAllUnsetRecordFiltersAndChangesNothingButListsEveryColumn) {
  const DbUserInfo u = Unset<DbUserInfo>();
  EXPECT_EQ(u.CreateTS, UnsetInt);
  EXPECT_FALSE(u.EmailConfirm.has_value());
  EXPECT_TRUE(StructToLikes(u, "").empty());
  EXPECT_TRUE(StructToLikesMysql(u, "").empty());
  EXPECT_TRUE(StructToExact(u, "").pairs.empty());
  EXPECT_TRUE(StructToSets(u).pairs.empty());
  auto [names, values] = StructToNamesValues(u);
  EXPECT_EQ(names.size(), 22u);
  EXPECT_EQ(names.front(), "userId");
  EXPECT_EQ(names.back(), "companyId");
  EXPECT_EQ(values, Texts(22, ""));

  const DbBatchInfo b = Unset<DbBatchInfo>();
  EXPECT_EQ(b.Latitude, UnsetFloat);
  EXPECT_TRUE(StructToSets(b).pairs.empty());

  DbUserSimpleInfo s = Unset<DbUserSimpleInfo>();
  EXPECT_FALSE(s.Companies.has_value());
}

// Zero is a real value: CreateTS 0 becomes the time-stamp condition "<= 0", and Latitude 0 is
// searched by its float text 0E+00.
TEST(Unset, ZeroIsAValueAndColumnlessFieldsNeverFilter) {
  DbUserInfo u = Unset<DbUserInfo>();
  u.CreateTS = 0;
  EXPECT_EQ(StructToLikes(u, ""), Texts{"((createTS <= 0))"});
  DbBatchInfo b = Unset<DbBatchInfo>();
  b.Latitude = 0;
  EXPECT_EQ(StructToLikesMysql(b, ""), Texts{"((latitude LIKE '%0E+00%'))"});
  // Email and Phone of DbClaimInfo give neither a search fragment nor an assignment even when set,
  // though the record still names 8 columns.
  DbClaimInfo c = Unset<DbClaimInfo>();
  c.Email = "a@b";
  c.Phone = "123";
  EXPECT_TRUE(StructToLikes(c, "").empty());
  EXPECT_TRUE(StructToSets(c).pairs.empty());
  EXPECT_EQ(StructToNamesValues(c).first.size(), 8u);
}

// One table row: a label for SCOPED_TRACE, a setter applied to an unset record, the column prefix,
// and the expected MySQL and SQLite fragments.
struct LikeCase {
  const char* what;
  std::function<void(DbUserInfo&)> fill;
  std::string prefix;
  Texts mysql, sqlite;
};

TEST(Likes, FragmentsFollowTheFilterSyntaxInBothDialects) {
  // The expected strings are C++ literals, so in the MySQL pattern one backslash appears as four
  // real backslashes; in these cases SQLite adds ESCAPE '\' only where % or _ were escaped.
  const LikeCase cases[] = {
      {"words are alternatives, fields are separate fragments",
       [](DbUserInfo& u) {
         u.FirstName = "ann maria";
         u.LastName = "lee";
       },
       "",
       {"((firstName LIKE '%ann%') OR (firstName LIKE '%maria%'))", "((lastName LIKE '%lee%'))"},
       {"((firstName LIKE '%' || 'ann' || '%') OR (firstName LIKE '%' || 'maria' || '%'))",
        "((lastName LIKE '%' || 'lee' || '%'))"}},
      {"quotes are removed",
       [](DbUserInfo& u) { u.FirstName = "a'b"; },
       "",
       {"((firstName LIKE '%ab%'))"},
       {"((firstName LIKE '%' || 'ab' || '%'))"}},
      {"+++ stands for a blank inside a token",
       [](DbUserInfo& u) { u.Location = "new+++york"; },
       "",
       {"((location LIKE '%new york%'))"},
       {"((location LIKE '%' || 'new york' || '%'))"}},
      {"repeated blanks give no empty tokens",
       [](DbUserInfo& u) { u.Location = "  a   b "; },
       "",
       {"((location LIKE '%a%') OR (location LIKE '%b%'))"},
       {"((location LIKE '%' || 'a' || '%') OR (location LIKE '%' || 'b' || '%'))"}},
      {"only blanks give empty parentheses", [](DbUserInfo& u) { u.Location = "   "; }, "", {"()"}, {"()"}},
      {"only quotes give empty parentheses", [](DbUserInfo& u) { u.Location = "''"; }, "", {"()"}, {"()"}},
      {"time stamps: -N up to N, 0 never set, N after N",
       [](DbUserInfo& u) {
         // Sign picks the comparison: -100 gives "<= 100", 0 gives "<= 0" and 100 gives "> 100";
         // fragments come in field order, so codeTS comes first.
         u.CreateTS = -100;
         u.LastTS = 0;
         u.CodeTS = 100;
       },
       "",
       {"((codeTS > 100))", "((createTS <= 100))", "((lastTS <= 0))"},
       {"((codeTS > 100))", "((createTS <= 100))", "((lastTS <= 0))"}},
      {"0 on a column that is not a time stamp is a containment test",
       [](DbUserInfo& u) { u.SessionLimit = 0; },
       "",
       {"((sessionLimit LIKE '%0%'))"},
       {"((sessionLimit LIKE '%' || '0' || '%'))"}},
      {"optional booleans search for 1 or 0",
       [](DbUserInfo& u) {
         u.EmailConfirm = true;
         u.PhoneConfirm = false;
       },
       "",
       {"((emailConfirm LIKE '%1%'))", "((phoneConfirm LIKE '%0%'))"},
       {"((emailConfirm LIKE '%' || '1' || '%'))", "((phoneConfirm LIKE '%' || '0' || '%'))"}},
      {"the prefix goes before every column",
       [](DbUserInfo& u) {
         u.FirstName = "x";
         u.CreateTS = 5;
       },
       "t.",
       {"((t.firstName LIKE '%x%'))", "((t.createTS > 5))"},
       {"((t.firstName LIKE '%' || 'x' || '%'))", "((t.createTS > 5))"}},
      {"a backslash is one literal backslash (MySQL unescapes twice)",
       [](DbUserInfo& u) { u.FirstName = "k\\s"; },
       "",
       {"((firstName LIKE '%k\\\\\\\\s%'))"},
       {"((firstName LIKE '%' || 'k\\s' || '%'))"}},
      {"LIKE wildcards are searched for literally",
       [](DbUserInfo& u) { u.FirstName = "5%_\\"; },
       "",
       {"((firstName LIKE '%5\\%\\_\\\\\\\\%'))"},
       {"((firstName LIKE '%' || '5\\%\\_\\\\' || '%' ESCAPE '\\'))"}},
      {"NUL is written as \\0 for MySQL and dropped for SQLite",
       [](DbUserInfo& u) { u.FirstName = std::string("a\0b", 3); },
       "",
       {"((firstName LIKE '%a\\0b%'))"},
       {"((firstName LIKE '%' || 'ab' || '%'))"}},
      {"MySQL gets U+FFFD for each bad UTF-8 byte, SQLite the bytes",
       [](DbUserInfo& u) { u.FirstName = "\xC3(\xFF"; },
       "",
       {"((firstName LIKE '%\xEF\xBF\xBD(\xEF\xBF\xBD%'))"},
       {"((firstName LIKE '%' || '\xC3(\xFF' || '%'))"}},
  };
  // Each case starts from a fresh unset record, so only the fields its setter touches can produce
  // fragments.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DbUserInfo u = Unset<DbUserInfo>();
    c.fill(u);
    EXPECT_EQ(StructToLikesMysql(u, c.prefix), c.mysql);
    EXPECT_EQ(StructToLikes(u, c.prefix), c.sqlite);
  }
}

// Fragments follow the record's declared field order (userId, createTS, companyId), not the order
// in which fields were set.
TEST(Likes, FragmentsComeInFieldOrder) {
  DbUserInfo u = Unset<DbUserInfo>();
  u.CompanyId = "c";
  u.UserId = "u";
  u.CreateTS = 1;
  EXPECT_EQ(StructToLikesMysql(u, ""),
            (Texts{"((userId LIKE '%u%'))", "((createTS > 1))", "((companyId LIKE '%c%'))"}));
}

// Time-stamp operands are unquoted, so anything but a decimal integer must not reach the text.
TEST(Likes, TimeStampTokensThatAreNotIntegersMatchNothing) {
  using detail::LikeDialect;
  // Only a decimal integer, with at most one leading '-', becomes a comparison; every other token
  // becomes the always-false "(1 = 0)", which keeps one OR term per token, and "007" is kept as
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {"1;drop table t", "((1 = 0) OR (1 = 0) OR (1 = 0))"},
      {"-5 abc 7", "((createTS <= 5) OR (1 = 0) OR (createTS > 7))"},
      {"- --5 +5 1e5 0x10 1.5", "((1 = 0) OR (1 = 0) OR (1 = 0) OR (1 = 0) OR (1 = 0) OR (1 = 0))"},
      {"-0 007", "((createTS <= 0) OR (createTS > 007))"},
      {"5)--", "((1 = 0))"},
  };
  // Time-stamp fragments are the same text in both dialects, so one expected value serves both.
  for (auto [value, expected] : cases)
    for (auto dialect : {LikeDialect::Mysql, LikeDialect::Sqlite})
      EXPECT_EQ(detail::LikesFromColumns({"createTS"}, {value}, "", dialect), Texts{expected}) << value;
}

// Exact conditions and assignments carry "column = ?" placeholders with the text forms kept apart
// for binding; only exact conditions take the prefix.
TEST(BoundPairs, ExactConditionsAndAssignmentsBindTheTextForms) {
  DbModemCompanyInfo mc = Unset<DbModemCompanyInfo>();
  mc.ModemId = 5;
  mc.CompanyId = "c'1";
  BoundPairs exact = StructToExact(mc, "mc.");
  EXPECT_EQ(exact.pairs, (Texts{"mc.modemId = ?", "mc.companyId = ?"}));
  EXPECT_EQ(exact.values, (Texts{"5", "c'1"}));  // bound, so kept as they are

  DbUserInfo u = Unset<DbUserInfo>();
  u.FirstName = "ann maria";
  u.EmailConfirm = false;
  u.SessionLimit = 0;
  // Zero and false count as set values, so each of them still produces an assignment, written as
  // "0".
  BoundPairs sets = StructToSets(u);
  EXPECT_EQ(sets.pairs, (Texts{"firstName = ?", "sessionLimit = ?", "emailConfirm = ?"}));
  EXPECT_EQ(sets.values, (Texts{"ann maria", "0", "0"}));
}

// A leading '-' selects DESC, the prefix goes before the column, and an empty order gives no
// clause even when there is a prefix.
TEST(OrderToSql, EmptyAscendingAndDescendingForms) {
  EXPECT_EQ(OrderToSql("", ""), "");
  EXPECT_EQ(OrderToSql("", "t."), "");
  EXPECT_EQ(OrderToSql("createTS", ""), "ORDER BY createTS ASC");
  EXPECT_EQ(OrderToSql("-createTS", ""), "ORDER BY createTS DESC");
  EXPECT_EQ(OrderToSql("-createTS", "t."), "ORDER BY t.createTS DESC");
}

// With minimum 3, "abcd" (4 code points) is copied but "abc" (3) is not; two Cyrillic letters are
// four bytes yet only 2 code points, and each invalid byte counts as one.
TEST(MergeStruct, TextsLongerThanTheMinimumInCodePointsAreCopied) {
  DbUserSimpleInfo from;
  from.UserId = "abcd";                                 // 4 > 3
  from.Email = "abc";                                   // 3, not more
  from.Phone = "\xD0\xAE\xD0\xBB";                      // two Cyrillic letters, four bytes
  from.FirstName = "\xD0\xAE\xD0\xBB\xD0\xB8\xD1\x8F";  // four letters
  from.MiddleName = "\xFF\xFE\xFD\xFC";                 // four bad bytes count as four
  from.LastName = "";

  DbUserInfo to = Unset<DbUserInfo>();
  EXPECT_EQ(MergeStruct(from, to, 3), std::nullopt);
  EXPECT_EQ(to.UserId, "abcd");
  EXPECT_EQ(to.Email, "");
  EXPECT_EQ(to.Phone, "");
  EXPECT_EQ(to.FirstName, from.FirstName);
  EXPECT_EQ(to.MiddleName, from.MiddleName);
  EXPECT_EQ(to.CreateTS, UnsetInt);  // not in the source

  // With minimum 0 any non-empty text is copied, and fields missing from the source record, such
  // as CreateTS, keep their value.
  DbUserSimpleInfo back;
  back.LastName = "keep";
  DbUserInfo row;
  row.UserId = "u";
  row.LastName = "";
  EXPECT_EQ(MergeStruct(row, back, 0), std::nullopt);
  EXPECT_EQ(back.UserId, "u");
  EXPECT_EQ(back.LastName, "keep");  // an empty text is never copied
}

// Non-text fields with the same name and kind are copied whatever they hold, so UnsetInt and 0
// overwrite the 9s.
TEST(MergeStruct, OtherKindsAreCopiedWhateverTheirValueWhenKindsAgree) {
  DbModemInfo modem;
  modem.ModemId = UnsetInt;
  modem.CreateTS = 0;
  modem.AccessCode = 42;
  DbModemExtInfo ext;
  ext.ModemId = 9;
  ext.CreateTS = 9;
  MergeStruct(modem, ext, 100);
  EXPECT_EQ(ext.ModemId, UnsetInt);
  EXPECT_EQ(ext.CreateTS, 0);
  EXPECT_EQ(ext.AccessCode, 42);

  // Same name, other kind: the integer id does not go into the any-value id.
  DbModemAccess access;
  access.ModemId = "keep";
  MergeStruct(modem, access, 0);
  EXPECT_EQ(access.ModemId, "keep");
  EXPECT_EQ(access.AccessCode, 42);

  // A set optional company list is copied as a whole.
  DbUserSimpleInfo a, b;
  a.Companies = std::vector<DbCompanySimpleInfo>{{"c", "s", "f"}};
  MergeStruct(a, b, 0);
  ASSERT_TRUE(b.Companies.has_value());
  EXPECT_EQ(b.Companies->at(0).FullName, "f");
}

}  // namespace
