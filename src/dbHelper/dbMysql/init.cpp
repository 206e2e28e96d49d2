#include <string>
#include <vector>

#include "dbHelper/dbMysql/dbMysql.h"
#include "sqldb/sqldb.h"

namespace dbMysql {
namespace {

std::vector<std::string> SplitAtSlashes(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '/')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// Backquoted, with inner backquotes doubled, so that any database name is one identifier.
std::string QuotedName(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

}  // namespace

void Init(const environment::Environment& env) {
  const auto [driver, dsn] = env.GetDB();
  // "user:password@tcp(host:port)/name?options": a "/" anywhere else (say in the password)
  // would leave the server or the name ambiguous.
  const auto pieces = SplitAtSlashes(dsn);
  if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) env.Log->Fatal("bad mysql database path");

  auto [server, openErr] = sqldb::Open(driver, pieces[0] + "/");
  if (openErr) env.Log->Fatal(*openErr);
  const std::string name = pieces[1].substr(0, pieces[1].find('?'));
  auto [affected, err] = server->Exec("CREATE DATABASE IF NOT EXISTS " + QuotedName(name));
  (void)affected;
  // The server pool is needed only for this statement.
  server->Close();
  if (err) env.Log->Fatal(*err);
}

}  // namespace dbMysql
