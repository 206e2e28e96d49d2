// The state one import pass shares between its stages: the legacy pools, the destination and
// the maps that carry legacy identifiers over to the new ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbHelper/dbHelper.h"
#include "sqldb/sqldb.h"

namespace importer {

// A lookup of a missing key yields the value type's zero value; stages rely on this.
template <class K, class V>
V Lookup(const std::map<K, V>& map, const K& key) {
  auto it = map.find(key);
  return it == map.end() ? V{} : it->second;
}

// Only radio modems with an id in this range are imported.
inline constexpr int64_t kFirstModemId = 7000001;
inline constexpr int64_t kLastModemId = 11999999;
inline bool InModemRange(int64_t id) { return id >= kFirstModemId && id <= kLastModemId; }

// A value per modem of the modem range, in one dense table allocated on first use: only modems
// of the range are ever imported, so for millions of them this stands in for a map. Modems
// outside the range are neither kept nor found (T{}).
template <class T>
class ModemTable {
 public:
  void Set(int64_t modemId, T value) {
    if (!InModemRange(modemId)) return;
    if (values_.empty()) values_.resize(kLastModemId - kFirstModemId + 1);
    values_[modemId - kFirstModemId] = value;
  }
  T Get(int64_t modemId) const {
    if (values_.empty() || !InModemRange(modemId)) return T{};
    return values_[modemId - kFirstModemId];
  }

 private:
  std::vector<T> values_;
};

// PIN codes by modem id (0 for a modem without a key): a code is at most four hexadecimal
// digits with a sign, so it fits 32 bits.
using ModemPins = ModemTable<int32_t>;

struct ImportContext {
  std::map<int64_t, int64_t> userContractors;  // legacy telecom user id -> legacy contractor id
  std::map<int64_t, std::string> bIds;         // legacy b_id -> user id
  std::map<int64_t, std::string> lkIds;        // legacy lk_id -> user id
  std::map<int64_t, std::string> companyIds;   // legacy contractor id -> company id
  std::map<int64_t, std::string> contractIds;  // legacy contract id -> contract id
  std::map<int64_t, std::string> batchIds;     // legacy batch id -> batch id
  // What the destination refused or took, known before writing the rows that depend on it, so
  // that rows bound to be refused are written on their own (see CreateMany).
  std::set<std::string> refusedBatches;  // batch ids
  ModemTable<bool> importedModems;       // relations of any other modem are refused
  // Legacy modem id -> PIN code taken from the modem's key. Only the key's first four bytes
  // matter, so the code is computed as the key is read instead of keeping millions of keys.
  ModemPins modemKeys;
  std::map<int64_t, std::string> timeZones;  // legacy time-zone id -> zone name
  std::map<std::string, std::map<std::string, std::vector<std::string>>> accountClaims;
  std::map<std::string, std::vector<std::string>> userCompanies;  // user id -> company ids
  std::map<std::string, int64_t> lastActivity;                    // account id -> seconds
  std::string limit = "300000000";
  std::string resetPassword;  // given to "slaveAdmin" and "guest" after the users are copied
  size_t chunkRows = 1000;    // destination rows written per chunk
  dbHelper::DbHelper destination;
  std::shared_ptr<sqldb::DB> masterDb;
  std::shared_ptr<sqldb::DB> telecomDb;
};

// A context with empty maps and the time-zone table.
ImportContext NewImportContext();

}  // namespace importer
