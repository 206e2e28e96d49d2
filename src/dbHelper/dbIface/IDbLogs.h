// Repository of the logs table: the recorded actions of users (who acted, upon whom, when, from
// where, what and with which outcome).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbLogs {
 public:
  virtual ~IDbLogs() = default;

  // Deletes the rows matching the filter; "empty filter" when no field is set.
  virtual Error Clean(const DbLogInfo& filter) = 0;
  virtual Error Close() = 0;
  // Any failure counts 0; MySQL never reports an error, SQLite reports the driver's.
  virtual std::pair<int64_t, Error> CountLike(const DbLogInfo& filter, bool orFlag) = 0;
  // Fills an empty LogId (UUID) and a CreateTS of 0 (now) in the record.
  virtual Error Create(DbLogInfo& log) = 0;
  virtual Error DeleteById(const std::string& logId) = 0;
  virtual std::pair<std::vector<DbLogInfo>, Error> GetLike(const DbLogInfo& filter, const std::string& order,
                                                           int64_t offset, int64_t limit, bool orFlag) = 0;
  // The page completed with both users' contacts and names.
  virtual std::pair<std::vector<DbLogExtInfo>, Error> GetLikeExt(const DbLogInfo& filter,
                                                                 const std::string& order, int64_t offset,
                                                                 int64_t limit, bool orFlag) = 0;
  // "id is empty" without a LogId; a CreateTS of 0 becomes the unset marker in the record so the
  // stored creation time stays.
  virtual Error Update(DbLogInfo& log) = 0;
  // The logs table is never rebuilt: always succeeds.
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
