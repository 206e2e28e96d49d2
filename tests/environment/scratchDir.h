// A private temporary directory per test, removed afterwards, and small file helpers.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace envtest {

// Copying is deleted because each object removes its directory on destruction.
class ScratchDir {
 public:
  // mkdtemp fills in the XXXXXX in place and creates the directory for the owner only. Failure
  // aborts, since no test can run without the directory.
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "envtest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    // The error code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The temporary stream creates or truncates the file and is closed at the end of the statement,
  // before the path is returned.
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(File(name), std::ios::binary) << content;
    return File(name);
  }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as "", which tests use for log files that were never created.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace envtest
