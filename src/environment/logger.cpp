#include "environment/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "environment/fileText.h"
#include "environment/timeText.h"

namespace environment {

namespace {

constexpr size_t kLevelWidth = 7;     // "WARNING"
constexpr size_t kMessageWidth = 44;  // in code points

constexpr std::array<std::string_view, 7> kNames = {"panic", "fatal", "error", "warning",
                                                    "info",  "debug", "trace"};

int Colour(Level level) {
  switch (level) {
    case Level::Panic:
    case Level::Fatal:
    case Level::Error:
      return 31;
    case Level::Warning:
      return 33;
    case Level::Info:
      return 36;
    default:
      return 37;
  }
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t SequenceLength(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

// Code points, with each byte of an invalid sequence counted as one.
size_t CodePoints(std::string_view s) {
  size_t count = 0;
  while (!s.empty()) {
    size_t length = SequenceLength(s);
    s.remove_prefix(length == 0 ? 1 : length);
    ++count;
  }
  return count;
}

std::string_view TrimOneNewline(std::string_view message) {
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return message;
}

// The reason a process ends, as one line on standard error.
std::string OneLine(std::string_view message) {
  std::string line(TrimOneNewline(message));
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line + "\n";
}

}  // namespace

bool ParseLevel(std::string_view text, Level& out) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "warn") lower = "warning";
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (lower == kNames[i]) {
      out = static_cast<Level>(i);
      return true;
    }
  }
  return false;
}

std::string_view LevelName(Level level) {
  size_t index = static_cast<size_t>(level);
  return index < kNames.size() ? kNames[index] : "unknown";
}

std::string FormatLine(Level level, std::string_view localTime, std::string_view message) {
  std::string name(LevelName(level));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() < kLevelWidth) name.append(kLevelWidth - name.size(), ' ');
  message = TrimOneNewline(message);
  size_t width = CodePoints(message);

  std::string line = "\x1b[" + std::to_string(Colour(level)) + "m" + name + "\x1b[0m";
  line += '[';
  line += localTime;
  line += "] ";
  line += message;
  if (width < kMessageWidth) line.append(kMessageWidth - width, ' ');
  line += " \n";
  return line;
}

Logger::Logger() = default;

Logger::~Logger() {
  if (ownsOut_ && out_ != nullptr) std::fclose(out_);
}

void Logger::SetLevel(Level level) {
  std::lock_guard<std::mutex> lock(mu_);
  level_ = level;
}

Level Logger::GetLevel() const {
  std::lock_guard<std::mutex> lock(mu_);
  return level_;
}

void Logger::SetOutput(std::FILE* stream) {
  std::lock_guard<std::mutex> lock(mu_);
  if (ownsOut_ && out_ != nullptr) std::fclose(out_);
  out_ = stream;
  ownsOut_ = false;
  broken_ = stream == nullptr;
}

std::string Logger::OpenFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (ownsOut_ && out_ != nullptr) std::fclose(out_);
  out_ = nullptr;
  ownsOut_ = false;
  broken_ = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return PathError("open", path, errno);
  std::FILE* stream = ::fdopen(fd, "a");
  if (stream == nullptr) {
    int err = errno;
    ::close(fd);
    return PathError("open", path, err);
  }
  out_ = stream;
  ownsOut_ = true;
  broken_ = false;
  return {};
}

void Logger::Write(Level level, std::string_view message) {
  if (broken_ || out_ == nullptr) {
    // Same notice as for a write to a file that never opened.
    std::fputs("Failed to write to log, invalid argument\n", stderr);
    return;
  }
  std::string line = FormatLine(level, LogTime(std::chrono::system_clock::now()), message);
  // Flushed per entry so the file is complete even when the process ends abruptly.
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
    std::string notice = "Failed to write to log, " + std::string(std::strerror(errno)) + "\n";
    std::fputs(notice.c_str(), stderr);
  }
}

void Logger::Log(Level level, std::string_view message) {
  if (level == Level::Panic) Panic(message);
  if (level == Level::Fatal) Fatal(message);
  try {
    std::lock_guard<std::mutex> lock(mu_);
    if (level <= level_) Write(level, message);
  } catch (...) {
    // Logging must never take the caller down.
  }
}

void Logger::Fatal(std::string_view message) {
  bool toStderr = true;
  try {
    std::lock_guard<std::mutex> lock(mu_);
    const bool enabled = Level::Fatal <= level_;
    if (enabled) Write(Level::Fatal, message);
    toStderr = !(enabled && out_ == stderr && !broken_);  // else it is there already
  } catch (...) {
  }
  std::fflush(nullptr);
  // The log file may be far from whoever started the process: the reason it ends goes to
  // standard error too, whatever the level.
  if (toStderr) std::fputs(OneLine(message).c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

void Logger::Panic(std::string_view message) {
  try {
    std::lock_guard<std::mutex> lock(mu_);
    Write(Level::Panic, message);
  } catch (...) {
  }
  std::string report = "panic: " + OneLine(message);
  std::fflush(nullptr);
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace environment
