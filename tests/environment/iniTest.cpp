/*
 * Tests IniFile parsing, lookups and file loading, and the integer forms ParseInt accepts.
 * Parameterised cases pair a text with expected Get results covering separators, trimming, a
 * byte-order mark, comments, CRLF, the unsectioned top part, repeated sections, case sensitivity,
 * duplicates and %(name)s references. References resolve from the same section first, then from
 * the top part. Other tests check the cap on reference replacement, that a bad line or failed Load
 * empties the document, and that defaulting getters store their default.
 */
#include <gtest/gtest.h>

#include "environment/ini.h"
#include "scratchDir.h"

namespace environment {
namespace {

// An expected value of "" also stands for an absent key, since Get returns "" for one here.
struct Lookup {
  std::string section, key, expected;
};

struct ParseCase {
  std::string name, text;
  std::vector<Lookup> lookups;
};

class IniParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, ReadsValues) {
  IniFile ini;
  // Parse returns an error message, empty on success.
  ASSERT_EQ(ini.Parse(GetParam().text), "");
  for (const auto& l : GetParam().lookups)
    EXPECT_EQ(ini.Get(l.section, l.key), l.expected) << "[" << l.section << "] " << l.key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniParse,
    ::testing::Values(
        ParseCase{"Separators",
                  "[DB]\nDRIVER = mysql\nPATH: u:p@tcp(h:3306)/\nURL=a=b:c\n",
                  {{"DB", "DRIVER", "mysql"}, {"DB", "PATH", "u:p@tcp(h:3306)/"}, {"DB", "URL", "a=b:c"}}},
        ParseCase{"TrimmingCommentsBlankLinesCrlf",
                  "\xEF\xBB\xBF# top comment\r\n\r\n  [ S ]  \r\n ; note\r\n   key\t=\t spaced value  \r\n",
                  {{"S", "key", "spaced value"}}},
        ParseCase{"TopPartAndSections",
                  "top = 1\n[A]\nk = a\n[B]\nk = b\n[A]\nk2 = a2\n",
                  {{"", "top", "1"}, {"A", "k", "a"}, {"B", "k", "b"}, {"A", "k2", "a2"}, {"A", "top", ""}}},
        ParseCase{
            "NamesAreCaseSensitive", "[DB]\nDRIVER = mysql\n", {{"db", "DRIVER", ""}, {"DB", "driver", ""}}},
        ParseCase{"LastDuplicateWins", "[A]\nk = 1\nk = 2\n", {{"A", "k", "2"}}},
        ParseCase{"References",
                  "host = db.local\nport = 3306\n[DB]\nuser = app\nport = 3307\n"
                  "PATH = %(user)s@tcp(%(host)s:%(port)s)/\nCHAIN = <%(PATH)s>\nMISSING = %(nope)s|%(user)s\n"
                  "BROKEN = %(user|%()s|%(user)x\n",
                  {{"DB", "PATH", "app@tcp(db.local:3307)/"},
                   {"DB", "CHAIN", "<app@tcp(db.local:3307)/>"},
                   {"DB", "MISSING", "%(nope)s|app"},
                   {"DB", "BROKEN", "%(user|%()s|%(user)x"}}},
        ParseCase{"OtherSectionsAreNotVisible", "[A]\nx = 1\n[B]\ny = %(x)s\n", {{"B", "y", "%(x)s"}}}),
    [](const auto& info) { return info.param.name; });

// Each value gets at most 99 reference replacements, and each one inserts the referenced raw text.
// For self, every pass adds one "x" and keeps the reference, so the result is 100 x's followed by
// the reference. For loop, each pass replaces the reference with itself, so the text never
// changes.
TEST(IniFile, ReferenceReplacementsStopAfter99) {
  IniFile ini;
  ASSERT_EQ(ini.Parse("[A]\nself = x%(self)s\nloop = %(loop)s\npair = %(pair)s%(pair)s\n"), "");
  EXPECT_EQ(ini.Get("A", "self"), std::string(100, 'x') + "%(self)s");
  EXPECT_EQ(ini.Get("A", "loop"), "%(loop)s");
  // Each replacement inserts the raw value, so the text grows linearly and stays bounded.
  std::string pair = ini.Get("A", "pair");
  size_t references = 0;
  for (size_t at = pair.find("%(pair)s"); at != std::string::npos; at = pair.find("%(pair)s", at + 1))
    ++references;
  // Each of the 99 replacements swaps one reference for two, so the two original references grow
  // to 2 + 99.
  EXPECT_EQ(references, 2u + 99u);
}

// Each bad form makes Parse return a message naming the trimmed offending line: a line without a
// delimiter, an unclosed section, or an empty key.
TEST(IniFile, BadLinesFailAndLeaveTheDocumentEmpty) {
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {"[A]\nk = 1\njust words\n", "key-value delimiter not found: just words"},
           {"[A\nk = 1\n", "unclosed section: [A"},
           {" = value\n", "empty key name: = value"}}) {
    IniFile ini;
    // A key set before Parse shows that a failed parse also discards earlier contents.
    ini.Set("", "old", "1");
    EXPECT_EQ(ini.Parse(text), error);
    EXPECT_FALSE(ini.Has("A", "k")) << text;
    EXPECT_FALSE(ini.Has("", "old")) << text;
  }
}

// An empty value is treated as absent. GetOr and GetInt return the default and store it, so a
// later Get sees it. GetInt parses with ParseInt, so "0x1f" gives 31, and it stores a default as
// decimal text.
TEST(IniFile, EmptyValueTakesTheDefaultAndDefaultsAreKept) {
  IniFile ini;
  ASSERT_EQ(ini.Parse("[A]\nempty =\nset = v\nnum = 0x1f\nbad = 12z\n"), "");
  EXPECT_FALSE(ini.Has("A", "empty"));
  EXPECT_EQ(ini.GetOr("A", "empty", "d1"), "d1");
  EXPECT_EQ(ini.GetOr("A", "absent", "d2"), "d2");
  EXPECT_EQ(ini.GetOr("A", "set", "d3"), "v");
  EXPECT_EQ(ini.Get("A", "empty"), "d1");
  EXPECT_EQ(ini.Get("A", "absent"), "d2");

  EXPECT_EQ(ini.GetInt("A", "num", 7), 31);
  EXPECT_EQ(ini.GetInt("A", "bad", 7), 7);
  EXPECT_EQ(ini.GetInt("A", "none", -4), -4);
  // The stored default replaces the unparsable "12z".
  EXPECT_EQ(ini.Get("A", "bad"), "7");
  EXPECT_EQ(ini.Get("A", "none"), "-4");
}

TEST(IniFile, LoadReadsAFileAndReportsFailures) {
  envtest::ScratchDir dir;
  IniFile ini;
  EXPECT_EQ(ini.Load(dir.Write("good.ini", "[S]\nk = v\n")), "");
  EXPECT_EQ(ini.Get("S", "k"), "v");

  std::string missing = dir.File("missing.ini");
  // A failed open also clears what the previous Load read.
  EXPECT_EQ(ini.Load(missing), "open " + missing + ": no such file or directory");
  EXPECT_FALSE(ini.Has("S", "k"));

  // File("") names the directory itself, which opens but fails on read.
  EXPECT_EQ(ini.Load(dir.File("")), "read " + dir.File("") + ": is a directory");

  ini.Set("S", "k", "v");
  EXPECT_EQ(ini.Load(dir.Write("bad.ini", "[S]\nk = v\noops\n")), "key-value delimiter not found: oops");
  EXPECT_FALSE(ini.Has("S", "k"));
}

TEST(ParseInt, Forms) {
  // Accepted forms are an optional sign, 0x/0o/0b prefixes in either case, and leading-zero octal.
  // Rejected are out-of-range values, empty or bare-prefix text, bad digits such as "08",
  // underscores, surrounding spaces, trailing text and decimals.
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"0o17", 15},
      {"0O17", 15},
      {"017", 15},
      {"010", 8},
      {"0b101", 5},
      {"0B11", 3},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"0x7fffffffffffffff", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"0b2", std::nullopt},
      {"08", std::nullopt},
      {"1_000", std::nullopt},
      {" 1", std::nullopt},
      {"12abc", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseInt(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace environment
