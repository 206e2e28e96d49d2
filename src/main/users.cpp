#include "main/legacyRows.h"
#include "main/stages.h"

namespace importer {

namespace {

// Accounts banned "forever": the largest signed 32-bit time.
constexpr int64_t kBannedForever = 2147483647;

}  // namespace

// Every legacy account becomes a user with its own id and legacy password hash; then the two
// built-in accounts the legacy platform shared get the reset password.
void users(ImportContext& ctx) {
  LegacyRows accounts = Select(
      *ctx.masterDb,
      "SELECT account_id, COALESCE(headEmail, ''), passwdHash, COALESCE(lastName, ''), "
      "COALESCE(firstName, ''), COALESCE(middleName, ''), COALESCE(emailConfirmed, 0), "
      "COALESCE(phone, ''), COALESCE(phoneConfirmed, 0), location, language, createdTS, confirmTS, "
      "DATEDIFF(COALESCE(birthday, '1970-01-01'), '1970-01-01') * 24 * 3600, b_id, lk_id, activity "
      "FROM accounts LIMIT " + ctx.limit);
  LegacyRows telecomUsers =
      Select(*ctx.telecomDb, "SELECT user_id, COALESCE(contractor_id, 0) FROM user LIMIT " + ctx.limit);

  EachRow(telecomUsers, [&](sqldb::Rows& row) {
    int64_t userId = 0;
    int64_t contractorId = 0;
    (void)row.ScanAll(&userId, &contractorId);
    ctx.userContractors[userId] = contractorId;
  }, OnQueryFailure::report, RowsRole::lookup);

  CopyRows<dbIface::DbUserInfo>(
      accounts, ctx.chunkRows,
      [&](sqldb::Rows& row, dbIface::DbUserInfo& u) {
        // The confirmations stay absent unless their columns were reached, hence the marker.
        int64_t emailConfirmed = dbIface::UnsetInt;
        int64_t phoneConfirmed = dbIface::UnsetInt;
        int64_t bId = 0;
        int64_t lkId = 0;
        int64_t activity = 0;
        Error err = row.Scan({&u.UserId, &u.Email, &u.Password, &u.LastName, &u.FirstName, &u.MiddleName,
                              &emailConfirmed, &u.Phone, &phoneConfirmed, &u.Location, &u.Language,
                              &u.CreateTS, &u.CodeTS, &u.BirthdayTS, &bId, &lkId, &activity});
        if (emailConfirmed != dbIface::UnsetInt) u.EmailConfirm = emailConfirmed != 0;
        if (phoneConfirmed != dbIface::UnsetInt) u.PhoneConfirm = phoneConfirmed != 0;

        ctx.bIds[bId] = u.UserId;
        ctx.lkIds[lkId] = u.UserId;
        int64_t contractorId = Lookup(ctx.userContractors, bId);
        u.CompanyId = contractorId != 0 ? Lookup(ctx.companyIds, contractorId) : "default";
        auto last = ctx.lastActivity.find(u.UserId);
        u.LastTS = last != ctx.lastActivity.end() ? last->second : 1;
        // Shown in reports only: Copy leaves the stored ban at its default.
        if (activity == 0) u.BannedToTS = kBannedForever;
        return err;
      },
      OneByOne<dbIface::DbUserInfo>([&](dbIface::DbUserInfo& u) { return ctx.destination.Users->Copy(u); }));

  for (const char* userId : {"slaveAdmin", "guest"}) {
    printlnErr(ctx.destination.Users->ChangePass(userId, ctx.resetPassword), std::string());
  }
}

}  // namespace importer
