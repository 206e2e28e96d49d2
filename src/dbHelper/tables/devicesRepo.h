// Modems and stations are one kind of table under two sets of names: a device keyed by a 64-bit id,
// owned through its batch's contract's company and linked to further companies by a relation
// table. DeviceTable names one of them in one dialect; the device and relation repositories are
// each written once over it.
#pragma once

#include <string>

#include "dbHelper/dialect.h"

namespace dbHelper::tables {

struct DeviceTable {
  std::string table;     // "modems"
  std::string key;       // "modemId", also the device column of the relation table
  std::string relation;  // this dialect's spelling of the relation table
};

DeviceTable ModemTable(const Dialect& d);
DeviceTable StationTable(const Dialect& d);

// The body of the `mmm` scope: the devices that the keys reach through batch, contract and company,
// then (UNION ALL, duplicates kept) those a relation row links to a company of the keys. Both
// routes select `columns`; "{keys}" stands for the key list.
std::string DeviceScope(const DeviceTable& t, const std::string& columns);

}  // namespace dbHelper::tables
