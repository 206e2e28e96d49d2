// Repository of the sessions table: login sessions and the rotation of their refresh-token hashes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbSessions {
 public:
  virtual ~IDbSessions() = default;

  // Classifies session.RtHash: no error for the current hash of an open session; otherwise
  // "failed check: session closed", "failed check: previous refresh token" (with the session's
  // refresh time as the integer) or "failed check: old or non-existent refresh token". Error first.
  virtual std::pair<Error, int64_t> Check(const DbSessionInfo& session) = 0;
  // Deletes the sessions matching the filter; "empty filter" when no field is set.
  virtual Error Clean(const DbSessionInfo& filter) = 0;
  virtual void Close() = 0;
  // Closes by the first non-empty of SessionId, UserId (all the user's sessions), RtHash;
  // "too few arguments" when all are empty.
  virtual Error CloseSession(const DbSessionInfo& session) = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbSessionInfo& filter, bool orFlag) = 0;
  // Assigns a new SessionId and sets CreateTS and RefreshTS to now in the record.
  virtual Error Create(DbSessionInfo& session) = 0;
  // Stops at the first row that cannot be decoded, returning the rows so far and that error.
  virtual std::pair<std::vector<DbSessionInfo>, Error> GetLike(const DbSessionInfo& filter,
                                                               const std::string& order, int64_t offset,
                                                               int64_t limit, bool orFlag) = 0;
  // The page completed with the user's contacts and names.
  virtual std::pair<std::vector<DbSessionExtInfo>, Error> GetLikeExt(const DbSessionInfo& filter,
                                                                     const std::string& order, int64_t offset,
                                                                     int64_t limit, bool orFlag) = 0;
  // Rotates the session whose current hash is prevHash to session.RtHash, keeping prevHash as the
  // previous hash.
  virtual Error Update(const DbSessionInfo& session, const std::string& prevHash) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
