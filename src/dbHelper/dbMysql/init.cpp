#include <string>

#include "dbHelper/dbMysql/databasePath.h"
#include "dbHelper/dbMysql/dbMysql.h"
#include "sqldb/sqldb.h"

namespace dbMysql {

void Init(const environment::Environment& env) {
  const auto [driver, dsn] = env.GetDB();
  // "user:password@tcp(host:port)/name?options": a "/" anywhere else (say in the password)
  // would leave the server or the name ambiguous.
  const auto pieces = SplitAtSlashes(dsn);
  if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) env.Log->Fatal("bad mysql database path");

  auto [server, openErr] = sqldb::Open(driver, pieces[0] + "/");
  if (openErr) env.Log->Fatal(*openErr);
  const std::string name = DatabaseName(pieces[1]);
  auto [affected, err] = server->Exec("CREATE DATABASE IF NOT EXISTS " + QuoteIdentifier(name));
  (void)affected;
  // The server pool is needed only for this statement.
  server->Close();
  if (err) env.Log->Fatal(*err);
}

}  // namespace dbMysql
