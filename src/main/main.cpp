// The importer: rebuilds the authorization service's database from the legacy platform.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "main/options.h"
#include "main/pass.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  importer::Options opt = importer::ParseOptions(args);
  // Help or a bad flag: print the usage or error text ParseOptions built and exit with its status
  // (0 for help, 2 otherwise).
  if (opt.exit) {
    std::fputs(opt.output.c_str(), stderr);
    return opt.exitStatus;
  }
  const std::string appFileName = importer::AppFileName(args.empty() ? std::string() : args[0]);
  // Sleeping always returns true here, so passes repeat until one asks for 60 seconds or less.
  return importer::RunPasses(opt.configPath, appFileName, [](std::chrono::nanoseconds period) {
    std::this_thread::sleep_for(period);
    return true;
  });
}
