// The structured logger: levels panic..trace, one formatted line per entry, a file output.
// Fatal entries end the process with status 1, panic entries abort it with status 2.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace environment {

enum class Level { Panic = 0, Fatal, Error, Warning, Info, Debug, Trace };

// Parses a level name case-insensitively ("warn" and "warning" both name Warning).
// Returns false and leaves `out` alone for a word that names no level.
bool ParseLevel(std::string_view text, Level& out);
// The lower-case name of a level ("warning", not "warn").
std::string_view LevelName(Level level);

class Logger {
 public:
  Logger();  // level info, output standard error
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void SetLevel(Level level);
  Level GetLevel() const;
  // Opens `path` for appending (created 0644). On failure the output has no destination:
  // entries are dropped with a notice on standard error. Returns the open error, if any.
  std::string OpenFile(const std::string& path);
  // Output to an already open stream (not owned); for tests and standard error.
  void SetOutput(std::FILE* stream);

  // Writes the entry when `level` is enabled. Fatal exits with status 1 and Panic aborts with
  // status 2 after writing, whatever the level; both also put the message on standard error as
  // one line (Panic after "panic: ").
  void Log(Level level, std::string_view message);
  [[noreturn]] void Panic(std::string_view message);
  [[noreturn]] void Fatal(std::string_view message);
  void Error(std::string_view message) { Log(Level::Error, message); }
  void Warning(std::string_view message) { Log(Level::Warning, message); }
  void Info(std::string_view message) { Log(Level::Info, message); }
  void Debug(std::string_view message) { Log(Level::Debug, message); }
  void Trace(std::string_view message) { Log(Level::Trace, message); }

 private:
  void Write(Level level, std::string_view message);
  mutable std::mutex mu_;
  Level level_ = Level::Info;
  std::FILE* out_ = stderr;
  bool ownsOut_ = false;
  bool broken_ = false;  // the file could not be opened: entries are dropped
};

// One log line, without the time source: exposed so the format can be tested byte for byte.
// `localTime` is "YYYY-MM-DD hh:mm:ss.mmm".
std::string FormatLine(Level level, std::string_view localTime, std::string_view message);

}  // namespace environment
