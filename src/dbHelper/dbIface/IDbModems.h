// Repository of the modems table: radio modems, each with its batch, access mode and PIN code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

// The API-key scope of a device: its batch's contract belongs to a company holding one of the
// keys, or a modem–company relation row links it to such a company.
class IDbModems {
 public:
  virtual ~IDbModems() = default;

  // The given ids outside the keys' scope; empty when either list is absent or empty. An id that is
  // not a decimal integer is an error.
  virtual std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(
      const std::optional<std::vector<std::string>>& ids,
      const std::optional<std::vector<std::string>>& apiKeys) = 0;
  // No error means access granted. "wrong id type" unless the id is a JSON number,
  // "access by pin code closed", "wrong pin code", "unknown accessMode". Reads only.
  virtual Error AccessCodeCheck(const DbModemAccess& access) = 0;
  // Consumes a single-use access: "single" and "pinCodeSingle" become "closed", other modes stay.
  // Does not check the PIN code; "%d no such" when the closing statement changes no row.
  virtual Error AccessCodeClose(const DbModemAccess& access) = 0;
  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbModemInfo& filter,
                                              const std::optional<std::vector<std::string>>& apiKeys,
                                              bool orFlag) = 0;
  // "invalid id" for id 0; fills a CreateTS of 0 (now) and an empty BatchId ("unknown") in the record.
  virtual Error Create(DbModemInfo& modem) = 0;
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement. Calls may run
  // on several threads at once, each on a connection of its own.
  virtual std::vector<Error> CreateMany(std::span<DbModemInfo> records,
                                        const std::vector<bool>& expectRefused) = 0;
  // For loading many rows: the indexes that serve only searches are dropped, and built again in
  // one pass by CreateSearchIndexes once the rows are in. Refusals do not change meanwhile.
  virtual Error DropSearchIndexes() = 0;
  virtual Error CreateSearchIndexes() = 0;
  // A failing statement gives "id not exist"; an unknown id is no error.
  virtual Error DeleteById(int64_t modemId) = 0;
  // Always one record, AccessCode left 0; "id not exist" when there is no such device.
  virtual std::pair<std::vector<DbModemInfo>, Error> GetById(const std::string& modemId) = 0;
  // Records carry AccessCode 0: the PIN code never leaves the repository.
  virtual std::pair<std::vector<DbModemInfo>, Error> GetLike(
      const DbModemInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // The page completed with the batch, its contract and that contract's company.
  virtual std::pair<std::vector<DbModemExtInfo>, Error> GetLikeExt(
      const DbModemInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // The ids of the matching devices, unordered.
  virtual std::pair<std::vector<int64_t>, Error> ListLike(
      const DbModemInfo& filter, const std::optional<std::vector<std::string>>& apiKeys, int64_t offset,
      int64_t limit, bool orFlag) = 0;
  // "id is empty" for id 0; a CreateTS or AccessCode of 0 becomes the unset marker in the record so
  // the stored value stays; "%d no such" unless exactly one row changes.
  virtual Error Update(DbModemInfo& modem) = 0;
  // The table is never rebuilt: always succeeds.
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
