// Repository of the users table: the accounts, with their password hashes, contact confirmations
// and one-time codes.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dbHelper/dbIface/generate.h"

namespace dbIface {

class IDbUsers {
 public:
  virtual ~IDbUsers() = default;

  // Stores the bcrypt hash of the password; "bcrypt: password length exceeds 72 bytes" beyond 72.
  virtual Error ChangePass(const std::string& userId, const std::string& password) = 0;
  // "email not exist" or "wrong password".
  virtual Error CheckPassEmail(const std::string& email, const std::string& password) = 0;
  // "userId not exist" or "wrong password".
  virtual Error CheckPassId(const std::string& userId, const std::string& password) = 0;
  // "phone not exist" or "wrong password".
  virtual Error CheckPassPhone(const std::string& phone, const std::string& password) = 0;
  // Deletes the accounts matching the filter; "empty filter" when no field is set.
  virtual Error Clean(const DbUserInfo& filter) = 0;
  virtual Error Close() = 0;
  virtual Error ConfirmEmail(const std::string& userId, bool confirmed) = 0;
  virtual Error ConfirmPhone(const std::string& userId, bool confirmed) = 0;
  // Inserts the account as given (Password already a hash, never hashed here), filling missing
  // id, times, contact placeholders, confirmations, company and session limit in the record.
  virtual Error Copy(DbUserInfo& user) = 0;
  // Never fails: any failure counts 0.
  virtual std::pair<int64_t, Error> CountLike(const DbUserInfo& filter, bool orFlag) = 0;
  // New account: hashes Password, assigns a new UserId and the times in the record, then Copy.
  virtual Error Create(DbUserInfo& user) = 0;
  // A failing statement gives "userId not exist".
  virtual Error DeleteById(const std::string& userId) = 0;
  // Always one record; "email not exist" when there is no such account.
  virtual std::pair<std::vector<DbUserInfo>, Error> GetByEmail(const std::string& email) = 0;
  // Always one record; "userId not exist" when there is no such account.
  virtual std::pair<std::vector<DbUserInfo>, Error> GetById(const std::string& userId) = 0;
  // Always one record; "phone not exist" when there is no such account.
  virtual std::pair<std::vector<DbUserInfo>, Error> GetByPhone(const std::string& phone) = 0;
  // E-mail code, phone code and the time they were set.
  virtual std::tuple<std::string, std::string, int64_t, Error> GetCode(const std::string& userId) = 0;
  virtual std::pair<std::vector<DbUserInfo>, Error> GetLike(const DbUserInfo& filter,
                                                            const std::string& order, int64_t offset,
                                                            int64_t limit, bool orFlag) = 0;
  // Type-ahead search: texts of three characters or fewer do not filter; at most 10 rows.
  virtual std::pair<std::vector<DbUserSimpleInfo>, Error> GetLikeSimple(const DbUserSimpleInfo& filter,
                                                                        bool orFlag) = 0;
  // Stores the non-empty codes and stamps the code time.
  virtual Error SetCode(const std::string& userId, const std::string& emailCode,
                        const std::string& phoneCode) = 0;
  // Changes the non-empty texts and non-zero integers of the profile; a changed e-mail or phone
  // loses its confirmation. Never touches the password.
  virtual Error Update(const DbUserInfo& user) = 0;
  virtual Error UpdateScheme(int64_t version) = 0;
};

}  // namespace dbIface
