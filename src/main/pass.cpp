/*
 * Runs the import as repeated passes. Each pass opens and pings the two legacy databases, drops
 * the destination and opens it again through NewDbHelper. It then runs the thirteen stages in a
 * fixed order against one shared ImportContext, pointing the tally at each stage's counters in a
 * summary. Later stages read maps that earlier ones fill, such as company and batch ids and modem
 * keys, so the step order must be kept. RunPasses sleeps and repeats while the configured period
 * exceeds 60 seconds.
 */
#include "main/pass.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "dbHelper/dbMysql/databasePath.h"
#include "main/importContext.h"
#include "main/passSummary.h"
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
  // The DSN is split at slashes: the first piece is the server, and the database name is taken
  // from the second.
  auto pieces = dbMysql::SplitAtSlashes(dsn);
  if (pieces.size() < 2) env.Log->Fatal("bad mysql database path");
  std::string server = pieces[0] + "/";
  std::string name = dbMysql::DatabaseName(pieces[1]);

  // Connects to the server alone, so the drop works whether or not the database exists.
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
  // Each legacy DSN is the configured prefix followed by that database's name.
  ctx.masterDb = OpenLegacy(legacy.driver, legacy.prefix + "zorvatMaster");
  ctx.telecomDb = OpenLegacy(legacy.driver, legacy.prefix + "telecom_dev");
  CheckLegacy(ctx);

  dropDB(*env);
  ctx.destination = dbHelper::NewDbHelper(*env);
  ctx.resetPassword = env->GetResetPassword();
  ctx.chunkRows = env->GetChunkRows();

  struct Step {
    Stage stage;
    const char* banner;
    std::function<void(ImportContext&)> run;
  };
  const Step steps[] = {
      {Stage::activity, " Start import Activity\n", activity},
      {Stage::companies, " Start import Companies\n", companies},
      {Stage::users, " Start import Users\n", users},
      {Stage::contracts, " Start import Contracts\n", contracts},
      {Stage::batches, " Start import Batches\n", batches},
      {Stage::stations, " Start import Stations\n", stations},
      {Stage::stationsCompany, " Start import Stations Company relation\n", stationsCompany},
      {Stage::userCompany, " Start import User Company relation\n", userCompany},
      {Stage::claims, " Start import Claims\n",
       [&](ImportContext& c) { claims(c, legacy.superAdminIds); }},
      {Stage::modemsKeys, " Start import Modem Keys\n", modemsKeys},
      {Stage::modems, " Start import Modems\n", modems},
      {Stage::modemCompany, " Start import Modem Company relation\n", modemCompany},
      {Stage::logImport, " Create ID translation log\n", logImport},
  };
  PassSummary summary;
  for (const auto& step : steps) {
    Banner(step.banner);
    // While a stage runs, Tally() counts into that stage's own line of the summary.
    SetTally(&summary[step.stage]);
    step.run(ctx);
  }
  // Back to the scratch counters, so reports after the loop cannot alter the printed summary.
  SetTally(nullptr);
  Banner(" Finished\n");
  summary.Print();

  ctx.masterDb->Close();
  ctx.telecomDb->Close();
  ctx.destination.Close();
  return env->GetSyncPeriod();
}

int RunPasses(const std::string& configPath, const std::string& appFileName,
              const std::function<bool(std::chrono::nanoseconds)>& sleep) {
  for (;;) {
    auto period = RunPass(configPath, appFileName);
    // A period of 60 seconds or less, zero included, ends after one pass with status 0; a period
    // of 300 seconds sleeps five minutes and then runs another pass.
    if (period <= std::chrono::seconds(60)) return 0;
    if (!sleep(period)) return 0;
  }
}

}  // namespace importer
