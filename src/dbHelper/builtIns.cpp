/*
 * Seeds the built-in records into the database: a root company carrying the helper's root API key,
 * three accounts, a default contract and two batches. Each account comes from a gateway (the super
 * admin's from the config path and pepper, the other two from the legacy account file) and gets a
 * claim in the root company plus a user-company link. Every Create and Copy result is discarded.
 */
#include "dbHelper/builtIns.h"

#include "dbHelper/dbIface/checkPass.h"
#include "dbHelper/ids.h"
#include "dbHelper/oldUsersGateway.h"

namespace dbHelper {
namespace {

constexpr const char* kRootCompany = "default";
constexpr int kBcryptCost = 10;

// The account with its claim and its link to the root company. A password bcrypt refuses
// leaves the account without one, as Copy stores any empty password.
void SeedAccount(const DbHelper& db, const std::string& userId, const Account& account) {
  // The account unpacks in the order login, password, role; the login becomes the user's email.
  const auto& [login, password, role] = account;
  dbIface::DbUserInfo user;
  user.UserId = userId;
  user.Email = login;
  // Only the hash is kept from BcryptHash's pair, at cost 10.
  user.Password = dbIface::BcryptHash(password, kBcryptCost).first;
  user.EmailConfirm = true;
  user.PhoneConfirm = true;
  (void)db.Users->Copy(user);

  dbIface::DbClaimInfo claim;
  claim.UserId = userId;
  claim.CompanyId = kRootCompany;
  claim.Role = role;
  (void)db.Claims->Create(claim);

  (void)db.UserCompany->Create(dbIface::DbUserCompanyInfo{userId, kRootCompany});
}

}  // namespace

void SeedBuiltIns(const DbHelper& db, const environment::Environment& env) {
  dbIface::DbCompanyInfo company;
  company.CompanyId = kRootCompany;
  company.ShortName = "Корневая компания";
  company.FullName = "Корневая компания";
  company.ApiKey = db.RootApiKey;
  (void)db.Companies->Create(company);

  const std::string accountFile = env.GetOldPassPath();
  const AccountSettings settings = AccountSettingsOf(env);
  // These three user ids are the ones the contract below names as creator and partner.
  SeedAccount(db, "superAdmin", superAdminGateway(env.GetBsConfigPath(), env.GetSuperAdminPepper()));
  SeedAccount(db, "slaveAdmin", oldUsersGateway("ADMIN", accountFile, settings));
  SeedAccount(db, "guest", oldUsersGateway("GUEST", accountFile, settings));

  dbIface::DbContractInfo contract;
  contract.ContractId = "default";
  contract.CompanyId = company.CompanyId;
  contract.CreatorUserId = "superAdmin";
  contract.PartnerUserId = "slaveAdmin";
  contract.CreateTS = NowTS();
  contract.Comment = "Контракт по умолчанию";
  contract.Number = "Контракт по умолчанию";
  (void)db.Contracts->Create(contract);

  // One batch record serves both built-in batches: the second only overwrites what differs.
  dbIface::DbBatchInfo batch;
  // The lambda takes the shared batch by reference and stamps a fresh NowTS for each batch it
  // creates.
  auto createBatch = [&](const char* id, const char* text) {
    batch.BatchId = id;
    batch.ContractId = contract.ContractId;
    batch.CreateTS = NowTS();
    batch.Comment = text;
    batch.Description = text;
    (void)db.Batches->Create(batch);
  };
  createBatch("delete", "Устройства без батча");
  createBatch("unknown", "Батч по умолчанию");
}

}  // namespace dbHelper
