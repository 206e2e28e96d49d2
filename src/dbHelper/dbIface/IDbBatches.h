// Repository of the batches table: the device deliveries made under a contract.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbBatches {
 public:
  virtual ~IDbBatches() = default;

  // The given batch ids outside the reach of the keys; empty when either list is absent or empty.
  virtual std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(
      const std::optional<std::vector<std::string>>& ids,
      const std::optional<std::vector<std::string>>& apiKeys) = 0;
  virtual Error Close() = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbBatchInfo& filter,
                                              const std::optional<std::vector<std::string>>& apiKeys,
                                              bool orFlag) = 0;
  // Fills an empty BatchId (UUID) and a CreateTS of 0 (now) in the record.
  virtual Error Create(DbBatchInfo& batch) = 0;
  // Create for many records at once, with few statements: one error per record, in order, each
  // the one Create would give it, and each record left as Create would leave it. Records the
  // caller expects to be refused (`expectRefused[i]`, may be empty) get statements of their own,
  // so that their refusal does not cost the records around them a second statement.
  virtual std::vector<Error> CreateMany(std::span<DbBatchInfo> records, const std::vector<bool>& expectRefused) = 0;
  // A failing statement gives "id not exist"; an unknown id is no error.
  virtual Error DeleteById(const std::string& batchId) = 0;
  // Always one record; "id not exist" when there is no such batch.
  virtual std::pair<std::vector<DbBatchInfo>, Error> GetById(const std::string& batchId) = 0;
  virtual std::pair<std::vector<DbBatchInfo>, Error> GetLike(
      const DbBatchInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // The page completed with the batch's contract.
  virtual std::pair<std::vector<DbBatchExtInfo>, Error> GetLikeExt(
      const DbBatchInfo& filter, const std::optional<std::vector<std::string>>& apiKeys,
      const std::string& order, int64_t offset, int64_t limit, bool orFlag) = 0;
  // "id is empty" without a BatchId; a CreateTS of 0 becomes the unset marker in the record so the
  // stored creation time stays.
  virtual Error Update(DbBatchInfo& batch) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
