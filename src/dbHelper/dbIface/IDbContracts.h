// Repository of the contracts table: the supply contracts between the platform and a company.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbContracts {
 public:
  virtual ~IDbContracts() = default;

  // The given contract ids outside the reach of the keys; empty when either list is absent or empty.
  virtual std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(
      const std::optional<std::vector<std::string>>& ids,
      const std::optional<std::vector<std::string>>& apiKeys) = 0;
  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbContractInfo& filter,
                                              const std::optional<std::vector<std::string>>& apiKeys,
                                              bool orFlag) = 0;
  // Fills an empty ContractId (UUID) and a CreateTS of 0 (now) in the record.
  virtual Error Create(DbContractInfo& contract) = 0;
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement.
  virtual std::vector<Error> CreateMany(std::span<DbContractInfo> records, const std::vector<bool>& expectRefused) = 0;
  // MySQL passes the driver's error on, SQLite reports "id not exist"; an unknown id is no error.
  virtual Error DeleteById(const std::string& contractId) = 0;
  // Always one record; "id not exist" when there is no such contract.
  virtual std::pair<std::vector<DbContractInfo>, Error> GetById(const std::string& contractId) = 0;
  virtual std::pair<std::vector<DbContractInfo>, Error> GetLike(
      const DbContractInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // The page completed with the contract's company, creator and partner.
  virtual std::pair<std::vector<DbContractExtInfo>, Error> GetLikeExt(
      const DbContractInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // "id is empty" without a ContractId; a CreateTS of 0 becomes the unset marker in the record so
  // the stored creation time stays.
  virtual Error Update(DbContractInfo& contract) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
