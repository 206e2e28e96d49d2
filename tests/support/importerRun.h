// End-to-end support: run the built importer binary, load legacy SQL into the sandbox server,
// and read the destination back.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status, or 128+signal
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] is the program) with extra environment variables, capturing both
// streams. A run that outlives `timeout` is killed and reported with status -1.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         std::chrono::seconds timeout = std::chrono::seconds(600),
                         const std::map<std::string, std::string>& env = {});

// The importer built alongside the tests.
std::string ImporterPath();

// Runs every statement of `sql` on the sandbox server (no database selected). Fails the
// current test on error.
void ExecOnServer(const std::string& dsnPrefix, const std::string& sql);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Rows of a query as texts (NULL as "NULL"), columns joined by "|".
std::vector<std::string> QueryRows(const std::string& dsn, const std::string& query);

// Lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport
