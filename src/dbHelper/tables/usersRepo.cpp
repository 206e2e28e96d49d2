// Users: the accounts with their password hashes, confirmations and one-time codes. An account
// without e-mail or phone stores its own id in that unique column; reads turn it back into "".
#include <algorithm>
#include <string_view>

#include "dbHelper/dbIface/checkPass.h"
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbUserInfo;
using dbIface::DbUserSimpleInfo;
using Users_ = std::pair<std::vector<DbUserInfo>, Error>;

// The profile columns Update may change; texts when non-empty, integers when neither 0 nor unset.
constexpr std::string_view kUpdatable[] = {
    "email",      "phone",     "location",   "language", "lastName",   "middleName",   "firstName",
    "authMethod", "companyId", "birthdayTS", "codeTS",   "bannedToTS", "sessionLimit", "requestLimit"};

// Most writes are single-column UPDATEs through setColumn. Single reads go through readOne, and
// they and GetLike clear the id placeholders before returning.
class Users final : public dbIface::IDbUsers {
 public:
  Users(const Environment& env, const Dialect& d)
      : t_(env, d,
           {.table = "users",
            .key = "userId",
            .notFound = "userId not exist",
            .hidden = {"emailCode", "phoneCode"},  // only GetCode hands out the codes
            .ensure = Ensure::Probe}),
        salt_(env.GetLegacySalt()) {}

  Error ChangePass(const std::string& userId, const std::string& password) override {
    // Bcrypt at cost 10. If hashing fails, the row is left untouched.
    auto [hash, err] = dbIface::BcryptHash(password, 10);
    if (err) return err;
    return setColumn("password", hash, userId);
  }

  // A missing account returns the lookup's not-found text, not "wrong password".
  Error CheckPassEmail(const std::string& email, const std::string& password) override {
    return check(GetByEmail(email), password);
  }
  Error CheckPassId(const std::string& userId, const std::string& password) override {
    return check(GetById(userId), password);
  }
  Error CheckPassPhone(const std::string& phone, const std::string& password) override {
    return check(GetByPhone(phone), password);
  }

  Error Clean(const DbUserInfo& filter) override { return t_.Clean(filter); }

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  // The flag is stored as the integer 1 or 0.
  Error ConfirmEmail(const std::string& userId, bool confirmed) override {
    return setColumn("emailConfirm", int64_t{confirmed}, userId);
  }
  Error ConfirmPhone(const std::string& userId, bool confirmed) override {
    return setColumn("phoneConfirm", int64_t{confirmed}, userId);
  }

  // Inserts the record as given and fills only what is missing. For example, with an empty UserId
  // and Email, both become the same new uuid. The password is stored unchanged, so it must already
  // be hashed.
  Error Copy(DbUserInfo& u) override {
    if (u.UserId.empty()) u.UserId = NewUuid();
    int64_t now = NowTS();
    if (u.CreateTS == 0) u.CreateTS = now;
    if (u.LastTS == 0) u.LastTS = now;
    if (u.Email.empty()) u.Email = u.UserId;
    if (u.Phone.empty()) u.Phone = u.UserId;
    // An unset confirmation becomes false, so the dereferences in the insert below always have a
    // value.
    if (!u.EmailConfirm) u.EmailConfirm = false;
    if (!u.PhoneConfirm) u.PhoneConfirm = false;
    if (u.CompanyId.empty()) u.CompanyId = "default";
    if (u.SessionLimit == 0) u.SessionLimit = 5;
    // The values follow the 17 listed columns position by position. A column added to one list
    // must go into the other at the same place.
    return t_.Db()
        .Exec(
            "INSERT INTO users(userId, email, phone, password, firstName, middleName, lastName, location, "
            "language, birthdayTS, codeTS, createTS, lastTS, phoneConfirm, emailConfirm, companyId, "
            "sessionLimit) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {u.UserId, u.Email, u.Phone, u.Password, u.FirstName, u.MiddleName, u.LastName, u.Location,
             u.Language, u.BirthdayTS, u.CodeTS, u.CreateTS, u.LastTS, int64_t{*u.PhoneConfirm},
             int64_t{*u.EmailConfirm}, u.CompanyId, u.SessionLimit})
        .second;
  }

  std::pair<int64_t, Error> CountLike(const DbUserInfo& filter, bool orFlag) override {
    return {t_.CountLike(filter, std::nullopt, orFlag).first, std::nullopt};
  }

  // Any id and times the caller passed are overwritten. Copy then keeps them, because they are no
  // longer empty or 0. The caller's record ends up holding the hash and the new id.
  Error Create(DbUserInfo& u) override {
    auto [hash, err] = dbIface::BcryptHash(u.Password, 10);
    if (err) return err;
    u.Password = hash;
    u.UserId = NewUuid();
    u.CreateTS = u.LastTS = NowTS();
    return Copy(u);
  }

  Error DeleteById(const std::string& userId) override { return t_.DeleteById(userId); }

  Users_ GetByEmail(const std::string& email) override { return readOne("email", email, "email not exist"); }
  Users_ GetById(const std::string& userId) override { return readOne("userId", userId, "userId not exist"); }
  Users_ GetByPhone(const std::string& phone) override { return readOne("phone", phone, "phone not exist"); }

  // An unknown userId gives two empty codes, a codeTS of 0 and no error, because rows.Next() is
  // simply false.
  std::tuple<std::string, std::string, int64_t, Error> GetCode(const std::string& userId) override {
    // The lone "$2" of the SQLite text takes the only bound value.
    std::string text = "SELECT emailCode, phoneCode, codeTS FROM users WHERE userId = " +
                       std::string(t_.D().mysql ? "?" : "$2");
    auto [rows, err] = t_.Db().Query(text, {userId});
    if (err) return {"", "", 0, err};
    std::string emailCode, phoneCode;
    int64_t codeTS = 0;
    if (rows.Next()) rows.ScanAll(&emailCode, &phoneCode, &codeTS);
    return {emailCode, phoneCode, codeTS, std::nullopt};
  }

  Users_ GetLike(const DbUserInfo& filter, const std::string& order, int64_t offset, int64_t limit,
                 bool orFlag) override {
    auto result = t_.GetLike(filter, std::nullopt, order, offset, limit, orFlag);
    for (auto& u : result.first) ClearPlaceholders(u.UserId, u.Email, u.Phone);
    return result;
  }

  std::pair<std::vector<DbUserSimpleInfo>, Error> GetLikeSimple(const DbUserSimpleInfo& filter,
                                                                bool orFlag) override {
    // The type-ahead runs as a full GetLike with no order, from offset 0, capped at 10 rows, so
    // placeholders are cleared as well.
    return TypeAhead<DbUserSimpleInfo, DbUserInfo>(
        filter, [&](const DbUserInfo& like) { return GetLike(like, "", 0, 10, orFlag); });
  }

  Error SetCode(const std::string& userId, const std::string& emailCode,
                const std::string& phoneCode) override {
    // The time is taken before any write. codeTS is set on every call that gets this far, even
    // when both codes are empty. The three statements are separate, so a failure after the first
    // leaves that code written.
    int64_t now = NowTS();
    if (!emailCode.empty())
      if (auto err = setColumn("emailCode", emailCode, userId)) return err;
    if (!phoneCode.empty())
      if (auto err = setColumn("phoneCode", phoneCode, userId)) return err;
    return setColumn("codeTS", now, userId);
  }

  Error Update(const DbUserInfo& u) override {
    // If the read fails, the stored values count as "". Any non-empty new email or phone then
    // resets its confirmation.
    auto [stored, readErr] = GetById(u.UserId);
    std::string storedEmail = readErr ? "" : stored[0].Email;
    std::string storedPhone = readErr ? "" : stored[0].Phone;
    // A new address is not confirmed yet; the outcome of the reset is not looked at.
    if (!u.Email.empty() && u.Email != storedEmail) setColumn("emailConfirm", int64_t{0}, u.UserId);
    if (!u.Phone.empty() && u.Phone != storedPhone) setColumn("phoneConfirm", int64_t{0}, u.UserId);
    // Texts first, then integers; 0 and the unset marker both mean "leave alone".
    for (bool texts : {true, false}) {
      for (const auto& f : dbIface::Fields<DbUserInfo>()) {
        // Columns outside kUpdatable, such as password and the codes, are never written here.
        if ((f.kind() == dbIface::Kind::Text) != texts || !updatable(f.sqlName)) continue;
        std::string value = dbIface::TextForm(f, u);
        if (value.empty() || value == "0") continue;
        if (auto err =
                t_.Db()
                    .Exec(Fill("UPDATE users SET %s = ? WHERE userId = ?", {f.sqlName}), {value, u.UserId})
                    .second)
          return err;
      }
    }
    return std::nullopt;
  }

  // The rebuild copies each row and appends 'default' for companyId, the column version 2
  // added, but only to rows of a table that lacks it: a table that has it already would offer
  // one value too many.
  Error UpdateScheme(int64_t version) override {
    // Only versions 2 and 3 rebuild the table. Any other version returns with nothing done.
    if (version != 2 && version != 3) return std::nullopt;
    // LIMIT 0 returns no rows but still yields the column names, and the result is closed as soon
    // as they are read.
    auto [rows, err] = t_.Db().Query("SELECT * FROM users LIMIT 0");
    if (err) return err;
    auto columns = rows.Columns();
    rows.Close();
    bool hasCompany = std::find(columns.begin(), columns.end(), "companyId") != columns.end();
    const auto& d = t_.D();
    return t_.Db()
        .Exec(d.recreate("users", "users0", t_.CreationText("users0"), hasCompany ? "" : "'default'"))
        .second;
  }

 private:
  // A linear scan of the fourteen names in kUpdatable.
  static bool updatable(std::string_view column) {
    for (auto c : kUpdatable)
      if (c == column) return true;
    return false;
  }

  // The column name is spliced into the text, so only this class's fixed names go there. The
  // affected-row count is not looked at, so an unknown userId passes without error.
  Error setColumn(const std::string& column, const sqldb::Value& value, const std::string& userId) {
    const auto& d = t_.D();
    return t_.Db()
        .Exec("UPDATE users SET " + column + " = " + d.Ph(1) + " WHERE userId = " + d.Ph(2), {value, userId})
        .second;
  }

  // Looks up one user by the given column, with notFound as the error when nothing matches, and
  // turns placeholders back into "".
  Users_ readOne(const std::string& column, const std::string& value, const std::string& notFound) {
    auto result = t_.GetOneBy(column, value, notFound);
    auto& u = result.first[0];
    ClearPlaceholders(u.UserId, u.Email, u.Phone);
    return result;
  }

  // A read error is returned first. After that, any CheckPass result that tests true becomes
  // "wrong password".
  Error check(const Users_& read, const std::string& password) {
    if (read.second) return read.second;
    if (dbIface::CheckPass(read.first[0].Password, password, salt_)) return "wrong password";
    return std::nullopt;
  }

  TableRepo<DbUserInfo> t_;
  // The legacy salt, handed to every CheckPass call.
  std::string salt_;
};

}  // namespace

// The shared repository is the only owner of its TableRepo.
std::shared_ptr<dbIface::IDbUsers> NewUsers(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Users>(env, dialect);
}

}  // namespace dbHelper::tables
