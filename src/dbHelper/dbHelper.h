// The destination database as one object: one repository per table in the configured dialect,
// the root API key and the logger. Copies share the repositories.
#pragma once

#include <memory>
#include <string>

#include "dbHelper/dbIface/dbIface.h"
#include "environment/environment.h"

namespace dbHelper {

struct DbHelper {
  std::string RootApiKey;
  std::shared_ptr<environment::Logger> Log;
  std::shared_ptr<dbIface::IDbStationCompany> StationCompany;
  std::shared_ptr<dbIface::IDbStations> Stations;
  std::shared_ptr<dbIface::IDbModemCompany> ModemCompany;
  std::shared_ptr<dbIface::IDbUserCompany> UserCompany;
  std::shared_ptr<dbIface::IDbModems> Modems;
  std::shared_ptr<dbIface::IDbBatches> Batches;
  std::shared_ptr<dbIface::IDbContracts> Contracts;
  std::shared_ptr<dbIface::IDbCompanies> Companies;
  std::shared_ptr<dbIface::IDbSessions> Sessions;
  std::shared_ptr<dbIface::IDbClaims> Claims;
  std::shared_ptr<dbIface::IDbUsers> Users;
  std::shared_ptr<dbIface::IDbLogs> Logs;
  std::shared_ptr<dbIface::IDbInfo> Info;
  std::shared_ptr<dbIface::IDbImportLog> ImportLog;

  // Closes every repository but Info (which has nothing to close).
  void Close();
};

// Opens (and for MySQL creates) the destination, builds the fourteen repositories, brings the
// schema to version 3 and seeds the built-in records into an empty database. Unrecoverable
// failures end the process through the log.
DbHelper NewDbHelper(const environment::Environment& env);

}  // namespace dbHelper
