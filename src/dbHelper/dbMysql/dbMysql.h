// The MySQL repositories. Each constructor opens its own pool and makes sure its table
// exists; a failure ends the process through the fatal log.
#pragma once

#include <memory>

#include "dbHelper/dbIface/dbIface.h"
#include "environment/environment.h"

namespace dbMysql {

std::shared_ptr<dbIface::IDbCompanies> NewDbMysqlCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbUsers> NewDbMysqlUser(const environment::Environment& env);
std::shared_ptr<dbIface::IDbClaims> NewDbMysqlClaims(const environment::Environment& env);
std::shared_ptr<dbIface::IDbSessions> NewDbMysqlSessions(const environment::Environment& env);
std::shared_ptr<dbIface::IDbContracts> NewDbMysqlContract(const environment::Environment& env);
std::shared_ptr<dbIface::IDbBatches> NewDbMysqlBatch(const environment::Environment& env);
std::shared_ptr<dbIface::IDbModems> NewDbMysqlModem(const environment::Environment& env);
std::shared_ptr<dbIface::IDbUserCompany> NewDbMysqlUserCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbModemCompany> NewDbMysqlModemCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbStations> NewDbMysqlStation(const environment::Environment& env);
std::shared_ptr<dbIface::IDbStationCompany> NewDbMysqlStationCompany(const environment::Environment& env);
std::shared_ptr<dbIface::IDbLogs> NewDbMysqlLogs(const environment::Environment& env);
std::shared_ptr<dbIface::IDbInfo> NewDbMysqlInfo(const environment::Environment& env);
std::shared_ptr<dbIface::IDbImportLog> NewDbMysqlImportLog(const environment::Environment& env);

// Creates the destination database named by the configuration when it does not exist; ends the
// process through the fatal log when the path is malformed or the server refuses.
void Init(const environment::Environment& env);

}  // namespace dbMysql
