// Repository of the info table: one row per schema version the database has been brought to.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

// No Close and no schema upgrade: the table is written by hand and never rebuilt.
class IDbInfo {
 public:
  virtual ~IDbInfo() = default;

  // Records that the schema reached the version now; a version already stored gives the driver's
  // duplicate-key error.
  virtual Error Add(int64_t version) = 0;
  // Newest first; on a row that cannot be decoded, the rows before it and that error.
  virtual std::pair<std::vector<DBInfo>, Error> GetAll() = 0;
};

}  // namespace dbIface
