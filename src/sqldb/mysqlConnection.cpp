/*
 * MysqlConnection runs statements through the MySQL client library: those without arguments go as
 * text, those with arguments as prepared statements, and ExecInlined writes the values into the
 * text first. Each entry point into the library calls EnsureMysqlThread before anything else.
 * Errors pass through Failure, which marks the connection broken on lost-connection codes so that
 * Broken reports it. Prepared Exec statements are kept in a short list keyed by query text, most
 * recently used first.
 */
#include "sqldb/mysqlConnection.h"

#include <errmsg.h>
#include <mysqld_error.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

namespace sqldb {

namespace {

// Errors after which the connection cannot be used again.
bool IsConnectionLost(unsigned code) {
  // Only these codes set broken_; other errors leave the connection usable.
  return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED ||
         code == ER_CONNECTION_KILLED || code == ER_SERVER_SHUTDOWN;
}

// Pairs per-thread setup with cleanup at thread exit.
struct MysqlThread {
  MysqlThread() { mysql_thread_init(); }
  ~MysqlThread() { mysql_thread_end(); }
};

}  // namespace

void EnsureMysqlThread() {
  static std::once_flag library;
  // The library is set up once per process; the thread_local below sets up each thread once and
  // cleans it up when the thread ends.
  std::call_once(library, [] { mysql_library_init(0, nullptr, nullptr); });
  thread_local MysqlThread thread;
  (void)thread;
}

std::string MysqlErrorText(unsigned code, const char* sqlstate, const char* message) {
  // Code 0 means no error code was reported.
  if (code == 0) return "mysql: unknown error";
  // Client-side codes carry only the library's message; server codes get the "Error N (SQLSTATE):
  // message" form.
  if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) return message;
  return "Error " + std::to_string(code) + " (" + sqlstate + "): " + message;
}

Error MysqlConnection::Failure(unsigned code, const char* sqlstate, const char* message) {
  if (IsConnectionLost(code)) broken_ = true;
  return MysqlErrorText(code, sqlstate, message);
}

Error MysqlConnection::Fail() {
  return Failure(mysql_errno(Handle()), mysql_sqlstate(Handle()), mysql_error(Handle()));
}

Error MysqlConnection::Fail(MYSQL_STMT* stmt) {
  return Failure(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt));
}

MYSQL_STMT* MysqlConnection::FindExecStmt(std::string_view query) {
  // A broken connection never reuses its kept statements.
  if (broken_) return nullptr;
  for (auto it = execStmts_.begin(); it != execStmts_.end(); ++it) {
    if (it->query != query) continue;
    // Moving the hit to the front keeps the least recently used statement at the back.
    execStmts_.splice(execStmts_.begin(), execStmts_, it);
    return it->stmt.get();
  }
  return nullptr;
}

void MysqlConnection::KeepExecStmt(std::string_view query, UniqueMysqlStmt stmt) {
  if (broken_) return;
  execStmts_.push_front({std::string(query), std::move(stmt)});
  // Past kMaxExecStmts the back entry, the least recently used, is dropped.
  if (execStmts_.size() > kMaxExecStmts) execStmts_.pop_back();
}

void MysqlConnection::DropExecStmt(MYSQL_STMT* stmt) {
  execStmts_.remove_if([stmt](const ExecStmt& kept) { return kept.stmt.get() == stmt; });
}

Error MysqlConnection::Ping() {
  EnsureMysqlThread();
  // Like statements, a ping first finishes any open result set.
  FinishCursor();
  if (mysql_ping(Handle()) != 0) return Fail();
  return std::nullopt;
}

// An idle connection has nothing to read: end of file or any pending bytes (the server's notice
// that it killed the connection) mean the server has let it go.
bool MysqlConnection::LooksAlive() {
  if (broken_) return false;
  my_socket fd = mysql_get_socket(Handle());
  // No socket means the connection is not usable.
  if (fd < 0) return false;
  char byte;
  // The peek reads nothing away; only "would block" counts as alive, so end of file (0), a waiting
  // byte (1) and any other error all count as dead.
  ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool MysqlConnection::InTransaction() {
  unsigned status = 0;
  // If the status cannot be read, the connection counts as outside a transaction.
  if (mariadb_get_infov(Handle(), MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return false;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

std::pair<int64_t, Error> MysqlConnection::DoExec(std::string_view query, const Args& args) {
  EnsureMysqlThread();
  return args.empty() ? MysqlTextExec(*this, query) : MysqlStmtExec(*this, query, args);
}

std::pair<int64_t, Error> MysqlConnection::DoExecInlined(std::string_view query, const Args& args) {
  EnsureMysqlThread();
  auto [text, err] = MysqlInline(Handle(), query, args);
  if (err) return {0, err};
  return MysqlTextExec(*this, text);
}

std::pair<std::unique_ptr<Cursor>, Error> MysqlConnection::DoQuery(std::string_view query, const Args& args) {
  EnsureMysqlThread();
  return args.empty() ? MysqlTextQuery(*this, query) : MysqlStmtQuery(*this, query, args);
}

}  // namespace sqldb
