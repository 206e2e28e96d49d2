// One import pass and the loop of passes.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "environment/environment.h"

namespace importer {

// Drops the destination database named by the configuration; ends the process through the
// fatal log when the server cannot be reached or the statement fails.
void dropDB(const environment::Environment& env);

// Runs one whole pass. Returns the synchronisation period the configuration asks for.
std::chrono::nanoseconds RunPass(const std::string& configPath, const std::string& appFileName);

// Runs passes until one ends with a period of at most 60 seconds; between passes it calls
// `sleep`, which may return false to stop (tests). Returns the process exit status.
int RunPasses(const std::string& configPath, const std::string& appFileName,
              const std::function<bool(std::chrono::nanoseconds)>& sleep);

}  // namespace importer
