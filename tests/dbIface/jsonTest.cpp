// JSON form of records: member order, omit-when-zero, optional booleans, lists, any-values,
// floats, and tolerant decoding.
#include <gtest/gtest.h>

#include "dbHelper/dbIface/sqlHelper.h"

using namespace dbIface;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// An ordered_json keeps its members in insertion order, so these keys show the order in which a
// record writes them.
std::vector<std::string> Keys(const ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Password, emailCode and phoneCode are left out while empty; every other member is written even
// when empty or 0, and unset optional booleans become null.
TEST(Json, MembersFollowDeclarationOrderAndZeroMembersAreOmittedOnlyWhereMarked) {
  DbUserInfo u;
  EXPECT_EQ(
      ordered_json(u).dump(),
      R"({"userId":"","email":"","phone":"","firstName":"","middleName":"","lastName":"","location":"",)"
      R"("language":"","sessionLimit":0,"requestLimit":0,"birthdayTS":0,"codeTS":0,"createTS":0,)"
      R"("bannedToTS":0,"lastTS":0,"emailConfirm":null,"phoneConfirm":null,"authMethod":"","companyId":""})");
  u.Password = "h";
  u.EmailCode = "1";
  u.PhoneCode = "2";
  u.EmailConfirm = false;
  u.PhoneConfirm = true;
  ordered_json j = u;
  // A set password takes its declared place, fourth, right after phone.
  EXPECT_EQ(Keys(j)[3], "password");
  EXPECT_EQ(j["emailCode"], "1");
  EXPECT_EQ(j["phoneCode"], "2");
  EXPECT_EQ(j["emailConfirm"], false);
  EXPECT_EQ(j["phoneConfirm"], true);

  // In DbModemInfo, accessCode is left out while 0 and written once it is set.
  DbModemInfo m;
  EXPECT_FALSE(ordered_json(m).contains("accessCode"));
  m.AccessCode = 1234;
  EXPECT_EQ(ordered_json(m)["accessCode"], 1234);
  DbStationExtInfo s;
  EXPECT_EQ(Keys(ordered_json(s)).back(), "accessMode");
}

// An unset list is written as null, a set but empty list as [], and each element as an object with
// its own members.
TEST(Json, ListsAnyValuesAndFloatsKeepTheirShape) {
  DbUserSimpleInfo u;
  EXPECT_TRUE(ordered_json(u)["companies"].is_null());
  u.Companies.emplace();
  EXPECT_EQ(ordered_json(u)["companies"].dump(), "[]");
  u.Companies->push_back({"c1", "s", "f"});
  EXPECT_EQ(ordered_json(u)["companies"].dump(), R"([{"companyId":"c1","shortName":"s","fullName":"f"}])");

  // The any-value is a plain json, whose object keys are kept sorted, so it is written back as "a"
  // before "z".
  DbModemAccess a;
  EXPECT_EQ(ordered_json(a).dump(), R"({"modemId":null,"userId":"","companyId":""})");
  a.ModemId = json::parse(R"({"z":1,"a":[1,"2"]})");
  EXPECT_EQ(ordered_json(a)["modemId"].dump(), R"({"a":[1,"2"],"z":1})");

  // JSON numbers use the shortest decimal form, 55.75 and 0.1, not the exponent text used in SQL
  // fragments.
  DbBatchInfo b;
  b.Latitude = 55.75;
  b.Longitude = 0.1;
  std::string text = ordered_json(b).dump();
  EXPECT_NE(text.find(R"("latitude":55.75,"longitude":0.1,)"), std::string::npos) << text;
}

// Each invalid UTF-8 byte is replaced by U+FFFD (EF BF BD) during conversion, so dump() does not
// throw.
TEST(Json, InvalidUtf8IsWrittenAsReplacementCharacters) {
  DbLogInfo l;
  l.Data = "ok\xFF";
  EXPECT_EQ(ordered_json(l)["data"], "ok\xEF\xBF\xBD");
  EXPECT_NO_THROW(ordered_json(l).dump());
}

// Values survive a round trip through text; 1.0/3 comes back with the identical double.
TEST(Json, RecordsReadBackWhatTheyWrote) {
  DbUserInfo u;
  u.UserId = "u1";
  u.Password = "p";
  u.SessionLimit = -3;
  u.CreateTS = 1700000000;
  u.EmailConfirm = true;
  u.CompanyId = "c";
  DbUserInfo back;
  ASSERT_EQ(FromJson(json::parse(ordered_json(u).dump()), back), std::nullopt);
  EXPECT_EQ(ordered_json(back), ordered_json(u));

  DbBatchInfo b;
  b.Latitude = 1.0 / 3;
  DbBatchInfo bb;
  ASSERT_EQ(FromJson(json::parse(ordered_json(b).dump()), bb), std::nullopt);
  EXPECT_EQ(bb.Latitude, b.Latitude);
}

// FromJson assigns only the members present and ignores unknown ones; the any-value stationId
// keeps the type it arrived with, as "77" and then 77.5.
TEST(Json, DecodingKeepsMissingMembersAndTheDeviceIdAsReceived) {
  DbStationAccess a;
  a.UserId = "kept";
  ASSERT_EQ(FromJson(json::parse(R"({"stationId":"77","accessCode":5,"unknown":1})"), a), std::nullopt);
  EXPECT_EQ(a.StationId, "77");
  EXPECT_EQ(a.UserId, "kept");
  EXPECT_EQ(a.AccessCode, 5);
  ASSERT_EQ(FromJson(json::parse(R"({"stationId":77.5})"), a), std::nullopt);
  EXPECT_EQ(a.StationId, 77.5);

  DbSessionInfo s;
  s.Closed = true;
  s.SessionId = "x";
  // A null optional boolean clears the value, while a null text leaves it alone; a null document
  // is accepted and changes nothing.
  ASSERT_EQ(FromJson(json::parse(R"({"closed":null,"sessionId":null})"), s), std::nullopt);
  EXPECT_FALSE(s.Closed.has_value());
  EXPECT_EQ(s.SessionId, "x");
  EXPECT_EQ(FromJson(json(nullptr), s), std::nullopt);

  DbUserSimpleInfo u;
  // Companies with missing members are still accepted as elements.
  ASSERT_EQ(FromJson(json::parse(R"({"companies":[{"companyId":"c"},{}]})"), u), std::nullopt);
  ASSERT_EQ(u.Companies->size(), 2u);
  EXPECT_EQ(u.Companies->at(0).CompanyId, "c");
}

// Each bad document gives an error without throwing, and UserId stays "before" even where the
// document's userId was valid, so nothing is written unless the whole document decodes.
TEST(Json, WrongTypesGiveAnErrorAndLeaveTheRecordAlone) {
  const char* bad[] = {
      R"({"userId":"u","accessCode":"5"})",                   // text for an integer
      R"({"userId":"u","accessCode":5.5})",                   // fraction for an integer
      R"({"userId":"u","accessCode":18446744073709551615})",  // beyond int64
      R"({"userId":5})",                                      // number for a text
      R"([1,2])",                                             // not an object
      R"("text")",
  };
  for (const char* text : bad) {
    DbModemAccess a;
    a.UserId = "before";
    Error err;
    EXPECT_NO_THROW(err = FromJson(json::parse(text), a));
    EXPECT_NE(err, std::nullopt) << text;
    EXPECT_EQ(a.UserId, "before") << text;
  }
  DbSessionInfo s;
  EXPECT_NE(FromJson(json::parse(R"({"closed":1})"), s), std::nullopt);
  DbUserSimpleInfo u;
  EXPECT_NE(FromJson(json::parse(R"({"companies":[{"companyId":1}]})"), u), std::nullopt);
  EXPECT_NE(FromJson(json::parse(R"({"companies":{}})"), u), std::nullopt);
  DbBatchInfo b;
  EXPECT_NE(FromJson(json::parse(R"({"latitude":"1"})"), b), std::nullopt);

  // get<> goes through nlohmann's conversion, which throws type_error where FromJson would return
  // an Error.
  EXPECT_THROW(json::parse(R"({"accessCode":"x"})").get<DbModemAccess>(), json::type_error);
  EXPECT_EQ(json::parse(R"({"accessCode":3})").get<DbModemAccess>().AccessCode, 3);
}

}  // namespace
