#include "environment/fileText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace environment {

std::string PathError(std::string_view op, const std::string& path, int errnum) {
  std::string message = std::strerror(errnum);
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += message;
  return text;
}

std::string ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return PathError("open", path, errno);
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, n);
  if (std::ferror(file.get())) {
    int err = errno;
    content.clear();
    return PathError("read", path, err);
  }
  return {};
}

}  // namespace environment
