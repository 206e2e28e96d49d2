// Statements without arguments: the text protocol, results streamed with mysql_use_result.
#include <vector>

#include "sqldb/mysqlConnection.h"

namespace sqldb {

namespace {

// Reads and drops what the text still has to deliver: the open result set, if any, and the results
// of its further statements. fresh: the current statement's result is not looked at yet. Returns
// the affected rows of the last statement and the first failure.
std::pair<int64_t, Error> ConsumeResults(MysqlConnection& conn, UniqueMysqlRes open, bool fresh) {
  MYSQL* h = conn.Handle();
  int64_t affected = 0;
  for (;;) {
    if (fresh) {
      if (mysql_field_count(h) > 0) {
        open.reset(mysql_use_result(h));
        if (!open) return {0, conn.Fail()};
      } else {
        affected = AffectedRows(mysql_affected_rows(h));
      }
    }
    if (open) {
      while (mysql_fetch_row(open.get())) {
      }
      if (mysql_errno(h) != 0) return {0, conn.Fail()};
      open.reset();
      affected = 0;
    }
    int next = mysql_next_result(h);
    if (next < 0) return {affected, std::nullopt};
    if (next > 0) return {0, conn.Fail()};
    fresh = true;
  }
}

class MysqlTextCursor : public Cursor {
 public:
  MysqlTextCursor(MysqlConnection& conn, UniqueMysqlRes result)
      : Cursor(&conn), mysql_(conn), result_(std::move(result)) {
    if (!result_) return;
    unsigned n = mysql_num_fields(result_.get());
    MYSQL_FIELD* fields = mysql_fetch_fields(result_.get());
    for (unsigned i = 0; i < n; ++i) columns_.emplace_back(fields[i].name, fields[i].name_length);
  }
  ~MysqlTextCursor() override { Finish(); }

  Cell At(size_t i) const override {
    Cell cell;
    if (row_ && row_[i]) {
      cell.kind = Cell::Kind::Text;
      cell.text = std::string_view(row_[i], lengths_[i]);
    }
    return cell;
  }

 protected:
  bool Fetch() override {
    if (!result_) return false;
    EnsureMysqlThread();
    row_ = mysql_fetch_row(result_.get());
    if (row_) {
      lengths_ = mysql_fetch_lengths(result_.get());
      return true;
    }
    if (mysql_errno(mysql_.Handle()) != 0) err_ = mysql_.Fail();
    return false;
  }
  void Release() override {
    row_ = nullptr;
    Error err = ConsumeResults(mysql_, std::move(result_), false).second;
    if (!err_) err_ = err;
  }

 private:
  MysqlConnection& mysql_;
  UniqueMysqlRes result_;
  MYSQL_ROW row_ = nullptr;
  unsigned long* lengths_ = nullptr;
};

}  // namespace

std::pair<int64_t, Error> MysqlTextExec(MysqlConnection& conn, std::string_view query) {
  if (mysql_real_query(conn.Handle(), query.data(), query.size()) != 0) return {0, conn.Fail()};
  return ConsumeResults(conn, nullptr, true);
}

// The result set of the first statement that has one (a text may start with settings).
std::pair<std::unique_ptr<Cursor>, Error> MysqlTextQuery(MysqlConnection& conn, std::string_view query) {
  MYSQL* h = conn.Handle();
  if (mysql_real_query(h, query.data(), query.size()) != 0) return {nullptr, conn.Fail()};
  while (mysql_field_count(h) == 0) {
    int next = mysql_next_result(h);
    if (next < 0) return {std::make_unique<MysqlTextCursor>(conn, nullptr), std::nullopt};
    if (next > 0) return {nullptr, conn.Fail()};
  }
  UniqueMysqlRes result(mysql_use_result(h));
  if (!result) return {nullptr, conn.Fail()};
  return {std::make_unique<MysqlTextCursor>(conn, std::move(result)), std::nullopt};
}

}  // namespace sqldb
