/*
 * Tests the log line format, level names and Logger. FormatLine is checked byte for byte: a
 * coloured seven-wide level name, the bracketed time, the message padded to 44 code points, then a
 * space and a newline. Logger tests cover appending to an existing file, level filtering, the new
 * file's mode, and notices on standard error when the file cannot be opened. They also cover how
 * fatal and panic entries end the process with codes 1 and 2 after writing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "environment/logger.h"
#include "scratchDir.h"

namespace environment {
namespace {

// A fixed time string keeps the lines deterministic; FormatLine takes the time as text.
const std::string kTime = "2024-03-01 10:20:30.045";

TEST(FormatLine, ByteForByte) {
  struct Case {
    Level level;
    std::string message, expected;
  };
  const std::string pad44 = std::string(44, ' ');
  // Info is cyan (36), warning yellow (33), error, panic and fatal red (31), debug and trace white
  // (37). "hello" is 5 code points, so 44 − 5 = 39 spaces follow it. "a\nb\n\n" loses one trailing
  // newline and keeps 4 code points, so 40 spaces follow. The two stray bytes in "\xFF\xC3" count
  // as 2, leaving 42 spaces.
  const std::vector<Case> cases = {
      {Level::Info, "hello", "\x1b[36mINFO   \x1b[0m[" + kTime + "] hello" + std::string(39, ' ') + " \n"},
      {Level::Warning, "", "\x1b[33mWARNING\x1b[0m[" + kTime + "] " + pad44 + " \n"},
      {Level::Error, "Fail to open file: x\n",
       "\x1b[31mERROR  \x1b[0m[" + kTime + "] Fail to open file: x" + std::string(24, ' ') + " \n"},
      {Level::Panic, "p", "\x1b[31mPANIC  \x1b[0m[" + kTime + "] p" + std::string(43, ' ') + " \n"},
      {Level::Fatal, "f", "\x1b[31mFATAL  \x1b[0m[" + kTime + "] f" + std::string(43, ' ') + " \n"},
      {Level::Debug, "d", "\x1b[37mDEBUG  \x1b[0m[" + kTime + "] d" + std::string(43, ' ') + " \n"},
      {Level::Trace, "t", "\x1b[37mTRACE  \x1b[0m[" + kTime + "] t" + std::string(43, ' ') + " \n"},
      // Only one trailing line break goes; inner ones stay.
      {Level::Info, "a\nb\n\n",
       "\x1b[36mINFO   \x1b[0m[" + kTime + "] a\nb\n" + std::string(40, ' ') + " \n"},
      // Exactly 44 and longer: no padding.
      {Level::Info, std::string(44, 'x'),
       "\x1b[36mINFO   \x1b[0m[" + kTime + "] " + std::string(44, 'x') + " \n"},
      {Level::Info, std::string(50, 'x'),
       "\x1b[36mINFO   \x1b[0m[" + kTime + "] " + std::string(50, 'x') + " \n"},
      // Padding counts code points: "µs→é" is 4 code points in 7 bytes; a stray byte counts as one.
      {Level::Info, "\xC2\xB5s\xE2\x86\x92\xC3\xA9",
       "\x1b[36mINFO   \x1b[0m[" + kTime + "] \xC2\xB5s\xE2\x86\x92\xC3\xA9" + std::string(40, ' ') + " \n"},
      {Level::Info, "\xFF\xC3",
       "\x1b[36mINFO   \x1b[0m[" + kTime + "] \xFF\xC3" + std::string(42, ' ') + " \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLine(c.level, kTime, c.message), c.expected) << c.message;
}

// Names match in any case, and "warn" is accepted beside "warning". A failed parse returns false
// and leaves out untouched. LevelName gives the lowercase full name.
TEST(ParseLevel, Names) {
  const std::vector<std::pair<std::string, Level>> known = {
      {"panic", Level::Panic},  {"FATAL", Level::Fatal},     {"Error", Level::Error},
      {"warn", Level::Warning}, {"Warning", Level::Warning}, {"WARNING", Level::Warning},
      {"info", Level::Info},    {"DeBuG", Level::Debug},     {"trace", Level::Trace}};
  for (const auto& [text, level] : known) {
    Level out = Level::Panic;
    EXPECT_TRUE(ParseLevel(text, out)) << text;
    EXPECT_EQ(out, level) << text;
  }
  for (const std::string text : {"", "verbose", "warnings", " info", "inf"}) {
    // Preset to Debug so any write by a failed call would show.
    Level out = Level::Debug;
    EXPECT_FALSE(ParseLevel(text, out)) << text;
    EXPECT_EQ(out, Level::Debug) << text;
  }
  EXPECT_EQ(LevelName(Level::Warning), "warning");
}

// The body of every line, without colours and time.
std::vector<std::string> Messages(const std::string& log) {
  // Captures the level name and the message, dropping colour codes, the time, the padding and the
  // single trailing space. The lazy group followed by " *\n" is what strips the padding.
  static const std::regex line(
      "\x1b\\[\\d+m([A-Z]+) *\x1b\\[0m\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] (.*?) *\n");
  std::vector<std::string> out;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    out.push_back((*it)[1].str() + " " + (*it)[2].str());
  return out;
}

// A new Logger starts at Info, OpenFile appends rather than truncates, entries below the current
// level are dropped, and Log(level, text) filters like the named methods.
TEST(Logger, WritesEnabledLevelsToTheFile) {
  envtest::ScratchDir dir;
  std::string path = dir.Write("app.log", "earlier\n");
  Logger log;
  EXPECT_EQ(log.GetLevel(), Level::Info);
  ASSERT_EQ(log.OpenFile(path), "");
  log.Info("one");
  log.Debug("hidden");
  log.SetLevel(Level::Debug);
  log.Debug("two");
  log.Trace("hidden");
  log.SetLevel(Level::Warning);
  log.Warning("three");
  log.Error("four");
  log.Info("hidden");
  log.Log(Level::Error, "five");

  std::string content = envtest::ReadFile(path);
  ASSERT_EQ(content.rfind("earlier\n", 0), 0u) << "appends, does not truncate";
  // substr(8) skips the 8 bytes of "earlier\n" before matching.
  EXPECT_EQ(Messages(content.substr(8)),
            (std::vector<std::string>{"INFO one", "DEBUG two", "WARNING three", "ERROR four", "ERROR five"}));
}

TEST(Logger, NewFileHasMode0644) {
  envtest::ScratchDir dir;
  // The umask is process-wide, so it is set only around the open and restored at once.
  mode_t old = ::umask(022);
  Logger log;
  ASSERT_EQ(log.OpenFile(dir.File("new.log")), "");
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("new.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// After a failed OpenFile, each enabled entry writes one notice to standard error, while filtered
// entries write nothing.
TEST(Logger, EntriesAreDroppedWithANoticeWhenTheFileCannotBeOpened) {
  envtest::ScratchDir dir;
  std::string path = dir.File("no/such/dir/app.log");
  Logger log;
  EXPECT_EQ(log.OpenFile(path), "open " + path + ": no such file or directory");
  ::testing::internal::CaptureStderr();
  log.Info("lost");
  log.Debug("filtered, no notice");
  log.Error("lost too");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failed to write to log, invalid argument\nFailed to write to log, invalid argument\n");
}

// Fatal and panic entries end the process whatever the level, with or without a usable file,
// and always say why on standard error in one line.
TEST(LoggerDeathTest, FatalExitsWith1AndPanicWith2AfterWriting) {
  struct Case {
    std::string file;
    Level loggerLevel, entryLevel;
    std::string message;
    int status;
    std::string stderrPattern;
    std::vector<std::string> logged;
  };
  // The fatal message appears on standard error as is; the panic message is prefixed "panic: " and
  // its patterns are unanchored. One trailing newline is dropped and the remaining line-break
  // characters become spaces, so "\r\n" gives two spaces. A logger at Panic keeps the fatal entry
  // out of the file, but the process still exits with code 1.
  const std::vector<Case> cases = {
      {"fatal.log",
       Level::Info,
       Level::Fatal,
       "cannot open destination",
       1,
       "^cannot open destination\n$",
       {"FATAL cannot open destination"}},
      {"panic.log",
       Level::Info,
       Level::Panic,
       "claims query failed\n",
       2,
       "panic: claims query failed\n",
       {"PANIC claims query failed"}},
      {"quiet.log", Level::Panic, Level::Fatal, "below the level", 1, "^below the level\n$", {}},
      {"missing/a.log",
       Level::Info,
       Level::Fatal,
       "x",
       1,
       "^Failed to write to log, invalid argument\nx\n$",
       {}},
      {"missing/b.log", Level::Panic, Level::Panic, "y", 2, "panic: y", {}},
      {"missing/c.log",
       Level::Info,
       Level::Fatal,
       "two\nlines\n",
       1,
       "^Failed to write to log, invalid argument\ntwo lines\n$",
       {}},
      {"missing/d.log",
       Level::Info,
       Level::Panic,
       "two\r\nlines",
       2,
       "^Failed to write to log, invalid argument\npanic: two  lines\n$",
       {}},
  };
  for (const auto& c : cases) {
    envtest::ScratchDir dir;
    std::string path = dir.File(c.file);
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test. The parent
    // then reads what the child wrote; a missing file reads as "" and yields no messages.
    EXPECT_EXIT(
        {
          Logger log;
          log.OpenFile(path);
          log.SetLevel(c.loggerLevel);
          log.Log(c.entryLevel, c.message);
        },
        ::testing::ExitedWithCode(c.status), c.stderrPattern)
        << c.file;
    EXPECT_EQ(Messages(envtest::ReadFile(path)), c.logged) << c.file;
  }
}

}  // namespace
}  // namespace environment
