/*
 * Parses the importer's command line. Only -c (or --c) is known; it takes its value after "=" or
 * from the next argument. Help, an unknown flag or a missing value end parsing with text and an
 * exit status instead of a pass.
 */
#include "main/options.h"

namespace importer {

std::string AppFileName(const std::string& programPath) {
  // The cut is at the first "." anywhere in the path, so "imp.exe" gives "imp", and a dot in a
  // directory name cuts there too.
  if (programPath.find(".exe") == std::string::npos) return programPath;
  return programPath.substr(0, programPath.find('.'));
}

namespace {

std::string Usage(const std::string& program, const std::string& defaultConfig) {
  return "Usage of " + program + ":\n  -c string\n    \tConfig file path (default \"" + defaultConfig + "\")\n";
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  const std::string program = args.empty() ? std::string("importer") : args[0];
  Options opt;
  // The default config sits beside the program: "importer" gives "importer.ini".
  opt.configPath = AppFileName(program) + ".ini";
  const std::string usage = Usage(program, opt.configPath);

  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-option: the rest is ignored
    if (arg == "--") break;
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string value;
    bool hasValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "h" || name == "help") {
      opt.exit = true;
      opt.exitStatus = 0;
      opt.output = usage;
      return opt;
    }
    if (name != "c") {
      opt.exit = true;
      opt.exitStatus = 2;
      opt.output = "flag provided but not defined: -" + name + "\n" + usage;
      return opt;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        opt.exit = true;
        opt.exitStatus = 2;
        opt.output = "flag needs an argument: -c\n" + usage;
        return opt;
      }
      value = args[++i];
    }
    // A repeated -c overrides the earlier one, so the last one wins.
    opt.configPath = value;
  }
  return opt;
}

}  // namespace importer
