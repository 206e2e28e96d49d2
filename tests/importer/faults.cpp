/*
 * Runs the importer on a background thread while a callback disrupts it, reads single numbers and
 * kills server connections through sqldb, seeds modem rows, and drives a sandbox MariaDB through a
 * shell script. Each database helper opens and closes its own connection, so calls share no state.
 */
#include "importer/faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "importer/e2e.h"
#include "sqldb/sqldb.h"

namespace e2e {

// A status of -1 stands for a run that timed out and 128 plus n for signal n; on a sanitizer match
// the message shows up to 2000 characters from the match on.
void ExpectCleanEnd(const testsupport::ProcessResult& run) {
  EXPECT_NE(run.status, -1) << "the importer did not end in time";
  EXPECT_LT(run.status, 128) << "the importer ended by signal " << run.status - 128;
  for (const char* word : {"Sanitizer", "runtime error:"}) {
    auto at = run.err.find(word);
    EXPECT_EQ(at, std::string::npos) << run.err.substr(at == std::string::npos ? 0 : at, 2000);
  }
}

testsupport::ProcessResult RunImporterWhile(const std::string& config, const std::function<bool()>& act) {
  auto run = std::async(std::launch::async, [&] { return RunImporter(config); });
  bool done = false;
  // Polls every 100 ms, so act first runs after 100 ms and is no longer called once it has
  // returned true; config is taken by reference, which holds because get() waits before returning.
  while (run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (!done) done = act();
  return run.get();
}

std::optional<int64_t> TryCount(const std::string& dsnPrefix, const std::string& query) {
  auto [db, err] = sqldb::Open("mysql", dsnPrefix);
  if (err) return std::nullopt;
  int64_t n = 0;
  bool read = false;
  if (auto [rows, qerr] = db->Query(query); !qerr) {
    // Any failure to open, query, find a row or scan gives nullopt rather than 0.
    read = rows.Next() && !rows.ScanAll(&n);
  }
  db->Close();
  return read ? std::optional<int64_t>(n) : std::nullopt;
}

int KillConnections(const std::string& dsnPrefix, const std::string& where) {
  auto [db, err] = sqldb::Open("mysql", dsnPrefix);
  if (err) return 0;
  std::vector<int64_t> ids;
  // where sits inside parentheses so that an OR in it cannot get past the exclusion of this
  // connection; all ids are collected before any KILL is sent.
  if (auto [rows, qerr] = db->Query(
          "SELECT id FROM information_schema.processlist WHERE id <> CONNECTION_ID() AND (" + where + ")");
      !qerr) {
    int64_t id = 0;
    while (rows.Next())
      if (!rows.ScanAll(&id)) ids.push_back(id);
  }
  int killed = 0;
  for (int64_t id : ids)
    if (!db->Exec("KILL " + std::to_string(id)).second) ++killed;  // it may have ended meanwhile
  db->Close();
  return killed;
}

void AddModems(const std::string& dsnPrefix, int64_t count) {
  // For count 3 this inserts ids 7100001 to 7100003.
  testsupport::ExecOnServer(dsnPrefix,
                            "INSERT INTO telecom_dev.radiomodems (id, batch_id, denomination_id) "
                            "SELECT 7100000 + seq, NULL, 'generated' FROM telecom_dev.seq_1_to_" +
                                std::to_string(count));
}

PrivateServer::PrivateServer(std::string dir) : dir_(std::move(dir)) {}

PrivateServer::~PrivateServer() {
  Stop();
}

testsupport::ProcessResult PrivateServer::Script(const std::string& command) {
  return testsupport::RunProcess(
      {"/bin/bash", std::string(AUTH_SOURCE_DIR) + "/scripts/mariadb-sandbox.sh", command, dir_},
      std::chrono::seconds(180));
}

std::string PrivateServer::Start() {
  auto run = Script("start");
  if (run.status != 0) {
    ADD_FAILURE() << "private server did not start: " << run.err;
    return "";
  }
  std::string prefix = run.out;
  while (!prefix.empty() && (prefix.back() == '\n' || prefix.back() == ' ')) prefix.pop_back();
  return prefix;
}

void PrivateServer::Stop() {
  Script("stop");
}

}  // namespace e2e
