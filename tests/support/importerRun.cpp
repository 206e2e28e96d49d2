/*
 * Helpers for end-to-end runs of the importer. RunProcess starts a program with posix_spawn,
 * collects its standard output and error through two pipes under a deadline, and turns the way it
 * ended into a status number. ExecOnServer and QueryRows each open a short-lived mysql pool of
 * their own, one to run setup SQL and one to read rows back as text. ReadFile, WriteFile and Lines
 * work on files and texts without reporting errors.
 */
#include "support/importerRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "sqldb/sqldb.h"

extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::seconds timeout,
                         const std::map<std::string, std::string>& env) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  // Close-on-exec, so that only the copies on 1 and 2 reach the child: a daemon it starts must
  // not hold the pipes open after the child is gone.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);

  // The child gets the current environment with every variable named in env replaced by the env
  // value; an inherited entry without '=' is matched by its whole text.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto name = entry.substr(0, entry.find('='));
    if (!env.count(name)) envStrings.push_back(entry);
  }
  for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // argvCopy and envStrings give posix_spawn non-const char* and must outlive the call, since args
  // and envp point into them.
  std::vector<std::string> argvCopy = argv;
  for (auto& s : argvCopy) args.push_back(s.data());
  args.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must be a path to the program.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write ends so that read returns 0 once the child's side closes; held
  // open, the pipes would never reach end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool killed = false;
  char buf[65536];
  while (open > 0) {
    // Each turn waits for the time left or one second, whichever is less: with 2500 ms left, poll
    // waits up to 1000 ms.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 1000))) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so a closed stream shows as a read of 0 or -1 and is
      // retired; poll ignores the retired fd of -1.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int wstatus = 0;
  // The child is reaped on every path, including after SIGKILL.
  waitpid(pid, &wstatus, 0);
  if (killed) {
    result.status = -1;
  } else if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    // A child ended by signal 9 reports 137; a timeout reports -1 instead, as does any other wait
    // result through the struct's default.
    result.status = 128 + WTERMSIG(wstatus);
  }
  return result;
}

std::string ImporterPath() { return AUTH_IMPORTER_BIN; }

void ExecOnServer(const std::string& dsnPrefix, const std::string& sql) {
  // The query string is appended, so dsnPrefix must not carry one already; multiStatements lets
  // one Exec run several statements.
  auto [db, err] = sqldb::Open("mysql", dsnPrefix + "?multiStatements=true");
  // A failed ASSERT returns only from this helper; the calling test goes on.
  ASSERT_FALSE(err) << *err;
  auto [n, execErr] = db->Exec(sql);
  (void)n;
  ASSERT_FALSE(execErr) << *execErr;
  db->Close();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> QueryRows(const std::string& dsn, const std::string& query) {
  std::vector<std::string> rows;
  auto [db, err] = sqldb::Open("mysql", dsn);
  if (err) {
    ADD_FAILURE() << *err;
    return rows;
  }
  auto [r, qerr] = db->Query(query);
  if (qerr) {
    ADD_FAILURE() << query << ": " << *qerr;
    return rows;
  }
  const size_t n = r.Columns().size();
  while (r.Next()) {
    std::vector<std::optional<std::string>> cells(n);
    std::vector<sqldb::Dest> dest;
    // cells is sized before dest takes pointers into it and never grows, so the pointers stay
    // valid; a row (1, NULL) becomes "1|NULL".
    for (auto& c : cells) dest.emplace_back(&c);
    if (auto e = r.Scan(dest)) ADD_FAILURE() << *e;
    std::string line;
    for (size_t i = 0; i < n; ++i) {
      if (i) line += "|";
      line += cells[i] ? *cells[i] : "NULL";
    }
    rows.push_back(line);
  }
  // Err reports a failure that ended Next early, which the loop alone cannot tell from the last
  // row.
  if (auto e = r.Err()) ADD_FAILURE() << *e;
  db->Close();
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace testsupport
