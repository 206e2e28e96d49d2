/*
 * Splits one SQL text into statements for SQLite and spreads a flat argument list over them in
 * order. Next skips filler, prepares the first statement left, moves past it using SQLite's tail
 * pointer and binds the next slice of arguments to it; More looks ahead without consuming
 * anything. A statement is prepared only when it is asked for, so a caller that runs each one
 * before asking for the next lets later statements see tables created earlier in the same text.
 * RunToEnd steps a statement while dropping its rows.
 */
#include <cctype>

#include "sqldb/sqliteConnection.h"

namespace sqldb {

namespace {

// Skips what SQLite skips between statements: blanks, comments and empty statements.
std::string_view SkipFiller(std::string_view s) {
  for (;;) {
    // Bare semicolons count as empty statements and are skipped like blanks; the cast to unsigned
    // char keeps isspace defined for bytes above 127.
    if (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) || s.front() == ';')) {
      s.remove_prefix(1);
    } else if (s.substr(0, 2) == "--") {
      size_t eol = s.find('\n');
      // A line comment with no newline runs to the end of the text.
      s = eol == std::string_view::npos ? std::string_view() : s.substr(eol + 1);
    } else if (s.substr(0, 2) == "/*") {
      size_t end = s.find("*/", 2);
      s = end == std::string_view::npos ? std::string_view() : s.substr(end + 2);
    } else {
      return s;
    }
  }
}

// Any Value alternative other than int64, double or string binds NULL. SQLITE_TRANSIENT makes
// SQLite copy the text, so the string need not outlive the statement.
Error Bind(SqliteConnection& conn, sqlite3_stmt* stmt, int index, const Value& value) {
  int rc = SQLITE_OK;
  if (auto* v = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt, index, *v);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt, index, *d);
  } else if (auto* s = std::get_if<std::string>(&value)) {
    rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    rc = sqlite3_bind_null(stmt, index);
  }
  if (rc != SQLITE_OK) return conn.Fail();
  return std::nullopt;
}

}  // namespace

bool SqliteStatements::More() const {
  return !SkipFiller(rest_).empty();
}

std::pair<UniqueSqliteStmt, Error> SqliteStatements::Next() {
  rest_ = SkipFiller(rest_);
  if (rest_.empty()) {
    // Arguments left over at the end are an error, e.g. 3 arguments for statements that use 2 in
    // all.
    if (used_ != args_.size()) return {nullptr, ArgCountError(used_, args_.size())};
    return {nullptr, std::nullopt};
  }
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // The explicit byte length means the text need not be NUL-terminated.
  int rc = sqlite3_prepare_v2(conn_.Handle(), rest_.data(), static_cast<int>(rest_.size()), &raw, &tail);
  UniqueSqliteStmt stmt(raw);
  if (rc != SQLITE_OK) return {nullptr, conn_.Fail()};
  // tail points just past the statement SQLite consumed, so rest_ keeps only what follows it.
  rest_.remove_prefix(tail - rest_.data());
  if (!stmt) return Next();  // only filler SkipFiller does not know

  // SQLite numbers the distinct parameters in order of first appearance, so this statement's
  // share of the arguments binds to 1..n.
  size_t n = static_cast<size_t>(sqlite3_bind_parameter_count(stmt.get()));
  // Checked before binding: the arguments must cover this statement, and the last statement must
  // use up exactly what is left. Example: 3 arguments over statements with 2 and 2 parameters fail
  // at the second, since 2 + 2 > 3.
  if (used_ + n > args_.size() || (!More() && used_ + n != args_.size())) {
    return {nullptr, ArgCountError(used_ + n, args_.size())};
  }
  for (size_t i = 0; i < n; ++i) {
    if (Error err = Bind(conn_, stmt.get(), static_cast<int>(i + 1), args_[used_ + i])) return {nullptr, err};
  }
  used_ += n;
  return {std::move(stmt), std::nullopt};
}

// Any rows are discarded; a failure is reported as the connection's last error message.
Error RunToEnd(SqliteConnection& conn, sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return conn.Fail();
  return std::nullopt;
}

}  // namespace sqldb
