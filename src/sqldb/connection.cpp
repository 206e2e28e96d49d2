/*
 * A Connection tracks at most one open Cursor, by raw pointer, while the caller owns it. Each
 * Exec, ExecInlined or Query first finishes that cursor so the driver is free for the new
 * statement, and Query then records the cursor it returns. A Cursor detaches itself when its rows
 * run out or when it is finished, clearing the connection's pointer only if it still names this
 * cursor.
 */
#include <string>

#include "sqldb/driver.h"

namespace sqldb {

// A finished cursor has a null conn_ and keeps reporting the end.
bool Cursor::Next() {
  if (!conn_) return false;
  if (Fetch()) return true;
  Finish();  // the connection is free for the next statement
  return false;
}

void Cursor::Finish() {
  if (!conn_) return;
  Release();
  if (conn_->cursor_ == this) conn_->cursor_ = nullptr;
  conn_ = nullptr;
}

void Connection::FinishCursor() {
  if (cursor_) cursor_->Finish();
}

std::pair<int64_t, Error> Connection::Exec(std::string_view query, const Args& args) {
  FinishCursor();
  return DoExec(query, args);
}

std::pair<int64_t, Error> Connection::ExecInlined(std::string_view query, const Args& args) {
  FinishCursor();
  return DoExecInlined(query, args);
}

std::pair<std::unique_ptr<Cursor>, Error> Connection::Query(std::string_view query, const Args& args) {
  FinishCursor();
  auto result = DoQuery(query, args);
  // Only a successful query is tracked; the caller keeps ownership of the cursor.
  if (result.first) cursor_ = result.first.get();
  return result;
}

std::string ArgCountError(size_t expected, size_t got) {
  return "sql: expected " + std::to_string(expected) + " arguments, got " + std::to_string(got);
}

}  // namespace sqldb
