// The table repositories, each written once for both dialects: one factory per table that
// builds it on the given dialect. dbMysql/ and dbSqlite/ wrap these in the named constructors.
#pragma once

#include <memory>

#include "dbHelper/dbIface/dbIface.h"
#include "dbHelper/dialect.h"
#include "environment/environment.h"

namespace dbHelper::tables {

using environment::Environment;

// Each factory builds its repository on the dialect it is handed. The result is shared, so the
// repository lives until its last holder lets go.
std::shared_ptr<dbIface::IDbCompanies> NewCompanies(const Environment& env, const Dialect& dialect);
// The users repository reads the legacy salt from the environment once, at construction, and uses
// it for every password check.
std::shared_ptr<dbIface::IDbUsers> NewUsers(const Environment& env, const Dialect& dialect);
// The import log takes no schema steps: its spec sets rebuilds to false and its UpdateScheme does
// nothing.
std::shared_ptr<dbIface::IDbImportLog> NewImportLog(const Environment& env, const Dialect& dialect);
// The info repository runs its CREATE TABLE IF NOT EXISTS while it is being built, so calling this
// factory already touches the database.
std::shared_ptr<dbIface::IDbInfo> NewInfo(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbUserCompany> NewUserCompany(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbClaims> NewClaims(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbContracts> NewContracts(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbBatches> NewBatches(const Environment& env, const Dialect& dialect);
// Sessions hold at most one row per (userId, rtHash) pair, through the table's UNIQUE clause.
std::shared_ptr<dbIface::IDbSessions> NewSessions(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbLogs> NewLogs(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbModems> NewModems(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbStations> NewStations(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbModemCompany> NewModemCompany(const Environment& env, const Dialect& dialect);
std::shared_ptr<dbIface::IDbStationCompany> NewStationCompany(const Environment& env, const Dialect& dialect);

}  // namespace dbHelper::tables
