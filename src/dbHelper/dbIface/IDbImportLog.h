// Repository of the import log: for each legacy numeric id, the id the importer gave the same entity.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbImportLog {
 public:
  virtual ~IDbImportLog() = default;

  virtual Error Close() = 0;
  virtual std::pair<int64_t, Error> CountLike(const DbImportLogInfo& filter, bool orFlag) = 0;
  // "some field are empty" for an incomplete row.
  virtual Error Create(const DbImportLogInfo& row) = 0;
  virtual std::pair<std::vector<DbImportLogInfo>, Error> GetLike(const DbImportLogInfo& filter,
                                                                 const std::string& order, int64_t offset,
                                                                 int64_t limit, bool orFlag) = 0;
  // The import log is never rebuilt: always succeeds.
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
