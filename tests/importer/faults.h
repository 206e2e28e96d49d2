// Support for the tests that break things under a running importer: a run in the background with
// a hook that acts while it works, connections killed from the server side, a private MariaDB
// server that a test may stop and start again, and the check that a run ended on its own terms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/importerRun.h"

namespace e2e {

// The run ended by itself: no timeout (a hang), no signal, no sanitizer report.
void ExpectCleanEnd(const testsupport::ProcessResult& run);

// Runs the importer with `config`; while it runs, calls `act` about ten times a second until
// `act` returns true.
testsupport::ProcessResult RunImporterWhile(const std::string& config, const std::function<bool()>& act);

// A single number from the server, or nullopt while it cannot be read (say, a table that the
// pass has not created yet).
std::optional<int64_t> TryCount(const std::string& dsnPrefix, const std::string& query);

// Kills, from the server side, every connection that `where` selects in
// information_schema.processlist (never the one asking); returns how many it killed.
int KillConnections(const std::string& dsnPrefix, const std::string& where);

// Adds `count` radio modems from 7100001 on, with no batch (so they go to "delete") and no key.
void AddModems(const std::string& dsnPrefix, int64_t count);

// A MariaDB server of the test's own (scripts/mariadb-sandbox.sh), stopped when it goes.
class PrivateServer {
 public:
  explicit PrivateServer(std::string dir);
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // Starts (or starts again: the port changes) and returns the DSN prefix; empty on failure.
  std::string Start();
  void Stop();

 private:
  testsupport::ProcessResult Script(const std::string& command);
  std::string dir_;
};

}  // namespace e2e
