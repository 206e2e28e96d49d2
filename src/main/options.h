// The command line: option -c (also --c, with its value as the next argument or after "=").
#pragma once

#include <string>
#include <vector>

namespace importer {

// The program's path with anything from the first "." on removed when the path contains ".exe".
std::string AppFileName(const std::string& programPath);

struct Options {
  std::string configPath;
  bool exit = false;   // the process ends with exitStatus without running a pass
  int exitStatus = 0;
  std::string output;  // usage or error text for standard error
};

// Parses argv (argv[0] is the program path). Arguments after the options are ignored.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace importer
