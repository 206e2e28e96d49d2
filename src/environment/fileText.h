// Reading whole files and wording system errors the way the rest of the program reports them
// ("open claims.json: no such file or directory").
#pragma once

#include <string>
#include <string_view>

namespace environment {

// "<op> <path>: <system message>", the message starting in lower case.
std::string PathError(std::string_view op, const std::string& path, int errnum);

// Reads the whole file into `content`. Returns the error text, empty on success.
std::string ReadWholeFile(const std::string& path, std::string& content);

}  // namespace environment
