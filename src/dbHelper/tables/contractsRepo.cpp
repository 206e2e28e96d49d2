// Contracts: the supply contracts under which batches are delivered, each owned by a company and
// naming its creator and partner. A deleted contract hands its batches to the contract `default`
// (MySQL: the table's delete trigger; SQLite: the batches' foreign key).
#include "dbHelper/tables/ownedRepo.h"

namespace dbHelper::tables {

using dbIface::DbContractExtInfo;
using dbIface::DbContractInfo;

std::shared_ptr<dbIface::IDbContracts> NewContracts(const Environment& env, const Dialect& d) {
  return std::make_shared<OwnedRepo<dbIface::IDbContracts, DbContractInfo, DbContractExtInfo>>(
      env, d,
      TableSpec{.table = "contracts",
                .key = "contractId",
                .noIndex = {"comment"},
                .scope = "SELECT contracts.* FROM contracts INNER JOIN companies ON contracts.companyId = "
                         "companies.companyId AND companies.apiKey IN {keys}",
                .reachable = "SELECT contractId FROM contracts WHERE companyId IN (SELECT companyId FROM "
                             "companies WHERE apiKey IN {keys})"},
      OwnedShape<DbContractInfo>{
          .id = &DbContractInfo::ContractId,
          .createTS = &DbContractInfo::CreateTS,
          .extSelect =
              "SELECT c.contractId, c.comment, c.number, c.companyId, c.creatorUserId, c.partnerUserId, "
              "c.createTS, comp.fullName, comp.shortName, uc.email, uc.phone, uc.firstName, "
              "uc.middleName, uc.lastName, up.email, up.phone, up.firstName, up.middleName, up.lastName "
              "FROM (SELECT * FROM {from} {where} {order} {paging}) c "
              "LEFT JOIN companies comp ON comp.companyId = c.companyId "
              "LEFT JOIN users uc ON uc.userId = c.creatorUserId "
              "LEFT JOIN users up ON up.userId = c.partnerUserId",
          .pageAlias = "c",
          // E-mail and phone as stored: no placeholder rule here.
          .extFields = {"ContractId", "Comment", "Number", "CompanyId", "CreatorUserId", "PartnerUserId",
                        "CreateTS", "CompanyFullName", "CompanyShortName", "CreatorEmail", "CreatorPhone",
                        "CreatorFirstName", "CreatorMiddleName", "CreatorLastName", "PartnerEmail",
                        "PartnerPhone", "PartnerFirstName", "PartnerMiddleName", "PartnerLastName"},
          .deleteKeepsDriverError = d.contractsDeleteKeepsDriverError});
}

}  // namespace dbHelper::tables
