/*
 * Builds the destination database object. It picks the MySQL or SQLite constructor table by the
 * configured driver and fills each repository pointer in the order the foreign keys need. It then
 * brings the schema to kSchemaVersion and seeds the built-in records when the users table is
 * empty. The Constructors struct lets both dialects share one construction sequence. Close shuts
 * the repositories down in an order of its own, and every error it meets is dropped.
 */
#include "dbHelper/dbHelper.h"

#include <array>
#include <utility>

#include "dbHelper/builtIns.h"
#include "dbHelper/dbIface/sqlHelper.h"
#include "dbHelper/dbMysql/dbMysql.h"
#include "dbHelper/dbSqlite/dbSqlite.h"

namespace dbHelper {
namespace {

// Stored in the info table and passed to every UpdateScheme; a database whose newest recorded
// version is lower gets its tables rebuilt.
constexpr int64_t kSchemaVersion = 3;

// One dialect's constructors, so that the construction order is written once for both.
struct Constructors {
  using Env = const environment::Environment&;
  std::shared_ptr<dbIface::IDbCompanies> (*companies)(Env);
  std::shared_ptr<dbIface::IDbUsers> (*users)(Env);
  std::shared_ptr<dbIface::IDbClaims> (*claims)(Env);
  std::shared_ptr<dbIface::IDbSessions> (*sessions)(Env);
  std::shared_ptr<dbIface::IDbContracts> (*contracts)(Env);
  std::shared_ptr<dbIface::IDbBatches> (*batches)(Env);
  std::shared_ptr<dbIface::IDbModems> (*modems)(Env);
  std::shared_ptr<dbIface::IDbUserCompany> (*userCompany)(Env);
  std::shared_ptr<dbIface::IDbModemCompany> (*modemCompany)(Env);
  std::shared_ptr<dbIface::IDbStations> (*stations)(Env);
  std::shared_ptr<dbIface::IDbStationCompany> (*stationCompany)(Env);
  std::shared_ptr<dbIface::IDbLogs> (*logs)(Env);
  std::shared_ptr<dbIface::IDbInfo> (*info)(Env);
  std::shared_ptr<dbIface::IDbImportLog> (*importLog)(Env);
};

constexpr Constructors kMysql{
    dbMysql::NewDbMysqlCompany,  dbMysql::NewDbMysqlUser,           dbMysql::NewDbMysqlClaims,
    dbMysql::NewDbMysqlSessions, dbMysql::NewDbMysqlContract,       dbMysql::NewDbMysqlBatch,
    dbMysql::NewDbMysqlModem,    dbMysql::NewDbMysqlUserCompany,    dbMysql::NewDbMysqlModemCompany,
    dbMysql::NewDbMysqlStation,  dbMysql::NewDbMysqlStationCompany, dbMysql::NewDbMysqlLogs,
    dbMysql::NewDbMysqlInfo,     dbMysql::NewDbMysqlImportLog,
};
constexpr Constructors kSqlite{
    dbSqlite::NewDbSqliteCompany,  dbSqlite::NewDbSqliteUser,           dbSqlite::NewDbSqliteClaims,
    dbSqlite::NewDbSqliteSessions, dbSqlite::NewDbSqliteContract,       dbSqlite::NewDbSqliteBatch,
    dbSqlite::NewDbSqliteModem,    dbSqlite::NewDbSqliteUserCompany,    dbSqlite::NewDbSqliteModemCompany,
    dbSqlite::NewDbSqliteStation,  dbSqlite::NewDbSqliteStationCompany, dbSqlite::NewDbSqliteLogs,
    dbSqlite::NewDbSqliteInfo,     dbSqlite::NewDbSqliteImportLog,
};

// Overwrites every repository field of db, so fields set earlier (Log, RootApiKey) are left alone.
void Build(DbHelper& db, const environment::Environment& env, const Constructors& make) {
  // Every table is created after the tables it refers to.
  db.Companies = make.companies(env);
  db.Users = make.users(env);
  db.Claims = make.claims(env);
  db.Sessions = make.sessions(env);
  db.Contracts = make.contracts(env);
  db.Batches = make.batches(env);
  db.Modems = make.modems(env);
  db.UserCompany = make.userCompany(env);
  db.ModemCompany = make.modemCompany(env);
  db.Stations = make.stations(env);
  db.StationCompany = make.stationCompany(env);
  db.Logs = make.logs(env);
  db.Info = make.info(env);
  db.ImportLog = make.importLog(env);
}

// Rebuilds every table for the current version when the newest recorded version is older, and
// records the current version on a database that has none.
void UpgradeSchema(const DbHelper& db) {
  auto [versions, err] = db.Info->GetAll();
  // A failed read skips both the rebuild and the version record.
  if (err) return;
  // An empty info table counts as already current: only the version is recorded and no table is
  // rebuilt.
  if (versions.empty()) {
    (void)db.Info->Add(kSchemaVersion);
    return;
  }
  // GetAll lists newest first, so front() is the newest version. For example, rows 3 and 2 give
  // current 3, and nothing is rebuilt.
  const int64_t current = versions.front().Version;
  if (current >= kSchemaVersion) return;

  // All rebuilds run even after a failure, so every table that can be brought up to date is.
  const std::array<dbIface::Error, 13> results{
      db.Users->UpdateScheme(kSchemaVersion),          db.Claims->UpdateScheme(kSchemaVersion),
      db.Sessions->UpdateScheme(kSchemaVersion),       db.Companies->UpdateScheme(kSchemaVersion),
      db.Contracts->UpdateScheme(kSchemaVersion),      db.Batches->UpdateScheme(kSchemaVersion),
      db.Modems->UpdateScheme(kSchemaVersion),         db.UserCompany->UpdateScheme(kSchemaVersion),
      db.ModemCompany->UpdateScheme(kSchemaVersion),   db.Stations->UpdateScheme(kSchemaVersion),
      db.StationCompany->UpdateScheme(kSchemaVersion), db.Logs->UpdateScheme(kSchemaVersion),
      db.ImportLog->UpdateScheme(kSchemaVersion),
  };
  // Each failure is reported with the old version, for example "Update database to version 2
  // failed: …". The new version is recorded only after this loop.
  for (const auto& result : results) {
    if (result)
      db.Log->Panic("Update database to version " + std::to_string(current) + " failed: " + *result);
  }
  (void)db.Info->Add(kSchemaVersion);
}

// A failed count reads as no users, so seeding also runs when the count fails. Seeding ignores its
// own failures.
bool HasNoUsers(const DbHelper& db) {
  // An all-unset filter matches every row; a failed count reads as 0.
  auto [count, err] = db.Users->CountLike(dbIface::Unset<dbIface::DbUserInfo>(), false);
  return err || count == 0;
}

}  // namespace

DbHelper NewDbHelper(const environment::Environment& env) {
  DbHelper db;
  db.Log = env.Log;
  const auto [driver, dsn] = env.GetDB();
  db.RootApiKey = env.GetRootApiKey();

  // Only the MySQL path runs dbMysql::Init before building; SQLite builds directly.
  if (driver == "mysql") {
    dbMysql::Init(env);
    Build(db, env, kMysql);
  } else if (driver == "sqlite3") {
    Build(db, env, kSqlite);
  } else {
    db.Log->Panic("Unknown database type: " + driver);
  }

  // Upgrading first means the seeded records are written into tables already at the current
  // version.
  UpgradeSchema(db);
  if (HasNoUsers(db)) SeedBuiltIns(db, env);
  return db;
}

// Info is not closed because its interface has no Close. Sessions and Claims return void from
// Close, so they take no cast, and all other results are discarded.
void DbHelper::Close() {
  (void)Modems->Close();
  (void)Batches->Close();
  (void)Contracts->Close();
  (void)Companies->Close();
  Sessions->Close();
  Claims->Close();
  (void)UserCompany->Close();
  (void)ModemCompany->Close();
  (void)Users->Close();
  (void)Stations->Close();
  (void)StationCompany->Close();
  (void)Logs->Close();
  (void)ImportLog->Close();
}

}  // namespace dbHelper
