// The "mysql" driver's connection: one MYSQL handle of MariaDB Connector/C. Statements without
// arguments take the text protocol (several statements per text when the data source allows it);
// statements with arguments are server-side prepared statements.
#pragma once

#include <mysql.h>

#include <list>
#include <memory>
#include <string>

#include "sqldb/driver.h"

namespace sqldb {

struct MysqlCloser {
  void operator()(MYSQL* h) const { mysql_close(h); }
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using UniqueMysql = std::unique_ptr<MYSQL, MysqlCloser>;
using UniqueMysqlStmt = std::unique_ptr<MYSQL_STMT, MysqlCloser>;
using UniqueMysqlRes = std::unique_ptr<MYSQL_RES, MysqlCloser>;

// Server errors in the Go driver's form "Error 1062 (23000): Duplicate entry ...", which callers
// print; client-side failures (connection refused, server gone) keep the library's own text.
std::string MysqlErrorText(unsigned code, const char* sqlstate, const char* message);

// Connector/C wants mysql_thread_init in every thread that uses it.
void EnsureMysqlThread();

class MysqlConnection : public Connection {
 public:
  explicit MysqlConnection(UniqueMysql handle) : mysql_(std::move(handle)) {}
  ~MysqlConnection() override { FinishCursor(); }

  MYSQL* Handle() const { return mysql_.get(); }
  // The error of the last call on the handle (or on stmt), noting a lost connection.
  Error Fail();
  Error Fail(MYSQL_STMT* stmt);

  Error Ping() override;
  bool Broken() const override { return broken_; }
  bool LooksAlive() override;
  bool InTransaction() override;
  std::string_view BeginStatement() const override { return "START TRANSACTION"; }

  // The statements Exec prepared, kept by their exact text so that the next Exec of the same text
  // on this connection costs one round trip (execute) instead of prepare, execute and close.
  // Nothing is found on a lost connection.
  MYSQL_STMT* FindExecStmt(std::string_view query);
  // Keeps a statement that just ran (cleanly, or refused for its values); past the limit the least
  // recently used one is closed.
  void KeepExecStmt(std::string_view query, UniqueMysqlStmt stmt);
  // Closes a kept statement that is no longer to be trusted.
  void DropExecStmt(MYSQL_STMT* stmt);

 protected:
  std::pair<int64_t, Error> DoExec(std::string_view query, const Args& args) override;
  std::pair<std::unique_ptr<Cursor>, Error> DoQuery(std::string_view query, const Args& args) override;
  std::pair<int64_t, Error> DoExecInlined(std::string_view query, const Args& args) override;

 private:
  struct ExecStmt {
    std::string query;
    UniqueMysqlStmt stmt;
  };
  // Few texts run often; the server caps the statements of all its sessions (max_prepared_stmt_count).
  static constexpr size_t kMaxExecStmts = 32;

  Error Failure(unsigned code, const char* sqlstate, const char* message);
  UniqueMysql mysql_;
  bool broken_ = false;
  std::list<ExecStmt> execStmts_;  // most recently used first; after mysql_, so closed before it
};

// The query with each "?" outside quotes and comments replaced by the next value as a literal
// (mysqlInline.cpp).
std::pair<std::string, Error> MysqlInline(MYSQL* h, std::string_view query, const Args& args);
// Text protocol (mysqlText.cpp).
std::pair<int64_t, Error> MysqlTextExec(MysqlConnection& conn, std::string_view query);
std::pair<std::unique_ptr<Cursor>, Error> MysqlTextQuery(MysqlConnection& conn, std::string_view query);
// Prepared statements (mysqlStmt.cpp).
std::pair<int64_t, Error> MysqlStmtExec(MysqlConnection& conn, std::string_view query, const Args& args);
std::pair<std::unique_ptr<Cursor>, Error> MysqlStmtQuery(MysqlConnection& conn, std::string_view query,
                                                         const Args& args);

// mysql_affected_rows and friends report "no count" as (my_ulonglong)-1.
inline int64_t AffectedRows(my_ulonglong n) {
  return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(n);
}

}  // namespace sqldb
