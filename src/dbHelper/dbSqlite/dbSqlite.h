// The SQLite repositories. Each constructor opens its own pool and makes sure its table
// exists; a failure ends the process through the fatal log.
#pragma once

#include <memory>

#include "dbHelper/dbIface/dbIface.h"
#include "environment/environment.h"

namespace dbSqlite {

// Each is defined in its own file as the matching dbHelper::tables constructor given
// SqliteDialect(). So placeholders are written $n, indexes use IF NOT EXISTS, and the creation
// text runs every time.
std::shared_ptr<dbIface::IDbCompanies> NewDbSqliteCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbUsers> NewDbSqliteUser(const environment::Environment& env);
std::shared_ptr<dbIface::IDbClaims> NewDbSqliteClaims(const environment::Environment& env);
std::shared_ptr<dbIface::IDbSessions> NewDbSqliteSessions(const environment::Environment& env);
std::shared_ptr<dbIface::IDbContracts> NewDbSqliteContract(const environment::Environment& env);
std::shared_ptr<dbIface::IDbBatches> NewDbSqliteBatch(const environment::Environment& env);
std::shared_ptr<dbIface::IDbModems> NewDbSqliteModem(const environment::Environment& env);
// The relation table is named userCompany here and usercompany under MySQL; a failed delete
// reports "like not exist".
std::shared_ptr<dbIface::IDbUserCompany> NewDbSqliteUserCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbModemCompany> NewDbSqliteModemCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbStations> NewDbSqliteStation(const environment::Environment& env);
std::shared_ptr<dbIface::IDbStationCompany> NewDbSqliteStationCompany(const environment::Environment& env);
// With this dialect a failed count of logs, as of the import log, is reported as an error
// (logCountsReportErrors), which the MySQL dialect leaves off.
std::shared_ptr<dbIface::IDbLogs> NewDbSqliteLogs(const environment::Environment& env);
std::shared_ptr<dbIface::IDbInfo> NewDbSqliteInfo(const environment::Environment& env);
std::shared_ptr<dbIface::IDbImportLog> NewDbSqliteImportLog(const environment::Environment& env);

}  // namespace dbSqlite
