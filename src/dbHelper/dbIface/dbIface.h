// The data layer's records and the interfaces of its 14 table repositories.
#pragma once

#include "dbHelper/dbIface/IDbBatches.h"
#include "dbHelper/dbIface/IDbClaims.h"
#include "dbHelper/dbIface/IDbCompanies.h"
#include "dbHelper/dbIface/IDbContracts.h"
#include "dbHelper/dbIface/IDbImportLog.h"
#include "dbHelper/dbIface/IDbInfo.h"
#include "dbHelper/dbIface/IDbLogs.h"
#include "dbHelper/dbIface/IDbModemCompany.h"
#include "dbHelper/dbIface/IDbModems.h"
#include "dbHelper/dbIface/IDbSessions.h"
#include "dbHelper/dbIface/IDbStationCompany.h"
#include "dbHelper/dbIface/IDbStations.h"
#include "dbHelper/dbIface/IDbUserCompany.h"
#include "dbHelper/dbIface/IDbUsers.h"
#include "dbHelper/dbIface/generate.h"
