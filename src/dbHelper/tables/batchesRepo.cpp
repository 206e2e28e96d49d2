// Batches: the deliveries of devices under a contract. A key reaches a batch through its
// contract's company. A deleted batch hands its modems and stations to the batch `unknown`
// (MySQL: the table's delete triggers; SQLite: the devices' foreign keys).
#include "dbHelper/tables/ownedRepo.h"

namespace dbHelper::tables {

using dbIface::DbBatchExtInfo;
using dbIface::DbBatchInfo;

std::shared_ptr<dbIface::IDbBatches> NewBatches(const Environment& env, const Dialect& d) {
  return std::make_shared<OwnedRepo<dbIface::IDbBatches, DbBatchInfo, DbBatchExtInfo>>(
      env, d,
      TableSpec{
          .table = "batches",
          .key = "batchId",
          .noIndex = {"comment"},
          .scope = "SELECT batches.* FROM batches INNER JOIN contracts ON batches.contractId = "
                   "contracts.contractId INNER JOIN companies ON contracts.companyId = companies.companyId "
                   "AND companies.apiKey IN {keys}",
          .reachable = "SELECT batchId FROM batches WHERE contractId IN (SELECT contractId FROM contracts "
                       "WHERE companyId IN (SELECT companyId FROM companies WHERE apiKey IN {keys}))"},
      OwnedShape<DbBatchInfo>{
          .id = &DbBatchInfo::BatchId,
          .createTS = &DbBatchInfo::CreateTS,
          .extSelect = "SELECT b.batchId, b.contractId, b.comment, b.description, b.createTS, b.document, "
                       "b.sender, b.receiver, b.latitude, b.longitude, b.device, b.warehouse, c.comment, "
                       "c.number FROM (SELECT * FROM {from} {where} {order} {paging}) b "
                       "LEFT JOIN contracts c ON c.contractId = b.contractId",
          .pageAlias = "b",
          .extFields = {"BatchId", "ContractId", "Comment", "Description", "CreateTS", "Document", "Sender",
                        "Receiver", "Latitude", "Longitude", "Device", "Warehouse", "ContractComment",
                        "ContractNumber"}});
}

}  // namespace dbHelper::tables
