#include "main/pass.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "dbHelper/dbMysql/databasePath.h"
#include "main/importContext.h"
#include "main/report.h"
#include "main/stages.h"
#include "sqldb/sqldb.h"

namespace importer {

namespace {

std::shared_ptr<sqldb::DB> OpenLegacy(const std::string& driver, const std::string& dsn) {
  auto [db, err] = sqldb::Open(driver, dsn);
  if (err) Abort(*err);
  // Every legacy query opens its own connection and releases it with its last row.
  db->SetConnMaxLifetime(std::chrono::nanoseconds(0));
  db->SetConnMaxIdleTime(std::chrono::nanoseconds(0));
  db->SetMaxIdleConns(0);
  db->SetMaxOpenConns(0);
  return db;
}

// A legacy database that cannot be reached stops the process. Checked before the destination
// is dropped, so a pass never wipes the destination while its source is unreachable.
void CheckLegacy(ImportContext& ctx) {
  for (auto* db : {ctx.masterDb.get(), ctx.telecomDb.get()}) {
    if (auto err = db->Ping()) Abort(*err);
  }
}

}  // namespace

void dropDB(const environment::Environment& env) {
  auto [driver, dsn] = env.GetDB();
  auto pieces = dbMysql::SplitAtSlashes(dsn);
  if (pieces.size() < 2) env.Log->Fatal("bad mysql database path");
  std::string server = pieces[0] + "/";
  std::string name = dbMysql::DatabaseName(pieces[1]);

  auto [db, err] = sqldb::Open(driver, server);
  if (err) env.Log->Fatal(*err);
  auto [affected, dropErr] = db->Exec("DROP DATABASE IF EXISTS " + dbMysql::QuoteIdentifier(name));
  (void)affected;
  if (dropErr) env.Log->Fatal(*dropErr);
  db->Close();
}

std::chrono::nanoseconds RunPass(const std::string& configPath, const std::string& appFileName) {
  ImportContext ctx = NewImportContext();
  auto env = environment::NewEnvironment(configPath, appFileName);

  auto legacy = env->GetDBImport();
  ctx.masterDb = OpenLegacy(legacy.driver, legacy.prefix + "zorvatMaster");
  ctx.telecomDb = OpenLegacy(legacy.driver, legacy.prefix + "telecom_dev");
  CheckLegacy(ctx);

  dropDB(*env);
  ctx.destination = dbHelper::NewDbHelper(*env);
  ctx.resetPassword = env->GetResetPassword();

  Banner(" Start import Activity\n");
  activity(ctx);
  Banner(" Start import Companies\n");
  companies(ctx);
  Banner(" Start import Users\n");
  users(ctx);
  Banner(" Start import Contracts\n");
  contracts(ctx);
  Banner(" Start import Batches\n");
  batches(ctx);
  Banner(" Start import Stations\n");
  stations(ctx);
  Banner(" Start import Stations Company relation\n");
  stationsCompany(ctx);
  Banner(" Start import User Company relation\n");
  userCompany(ctx);
  Banner(" Start import Claims\n");
  claims(ctx, legacy.superAdminIds);
  Banner(" Start import Modem Keys\n");
  modemsKeys(ctx);
  Banner(" Start import Modems\n");
  modems(ctx);
  Banner(" Start import Modem Company relation\n");
  modemCompany(ctx);
  Banner(" Create ID translation log\n");
  logImport(ctx);
  Banner(" Finished\n");

  ctx.masterDb->Close();
  ctx.telecomDb->Close();
  ctx.destination.Close();
  return env->GetSyncPeriod();
}

int RunPasses(const std::string& configPath, const std::string& appFileName,
              const std::function<bool(std::chrono::nanoseconds)>& sleep) {
  for (;;) {
    auto period = RunPass(configPath, appFileName);
    if (period <= std::chrono::seconds(60)) return 0;
    if (!sleep(period)) return 0;
  }
}

}  // namespace importer
