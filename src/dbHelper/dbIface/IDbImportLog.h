// Repository of the import log: for each legacy numeric id, the id the importer gave the same entity.
#pragma once

#include <cstdint>
#include <span>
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
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement.
  virtual std::vector<Error> CreateMany(std::span<DbImportLogInfo> records, const std::vector<bool>& expectRefused) = 0;
  virtual std::pair<std::vector<DbImportLogInfo>, Error> GetLike(const DbImportLogInfo& filter,
                                                                 const std::string& order, int64_t offset,
                                                                 int64_t limit, bool orFlag) = 0;
  // The import log is never rebuilt: always succeeds.
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
