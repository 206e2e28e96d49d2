// The entity records: stored records (one per destination table), join records (...ExtInfo),
// short records (...SimpleInfo), the device access records and DBInfo, each with its ordered
// field descriptions. Records are plain values; every field starts at its zero value.
#pragma once

#include "dbHelper/dbIface/fields.h"

namespace dbIface {

// Stored record of the companies table. Each of its 18 fields has a column name, so stored() is
// true for all of them; the text columns default to '' and IsFactory to FALSE.
struct DbCompanyInfo {
  // Primary key. Its row carries the delete rules
  // "contracts,CompanyId,default;users,companyId,default", which name the same 'default' value
  // that contracts and users declare as the default of their companyId columns.
  std::string CompanyId;
  std::string ShortName;
  std::string FullName;
  std::string DocAddress;
  std::string FactAddress;
  std::string DocPhone;
  std::string FactPhone;
  // INN, KPP, OGRN and the account numbers are VARCHAR(100) text rather than numbers, so leading
  // zeros stay part of the value.
  std::string INN;
  std::string KPP;
  std::string OperAcc;
  // The member is named BIK but both its JSON key and its column are "bic"; any lookup by JSON key
  // or by column must use "bic".
  std::string BIK;
  std::string CorrAcc;
  std::string BankName;
  std::string OGRN;
  std::string CEOName;
  std::string TimeZone;
  // The column is NOT NULL DEFAULT '' and UNIQUE, so two companies that both keep the empty
  // default key collide on insert just as two equal keys would.
  std::string ApiKey;
  // This is an int64_t in a BOOL column. Its member pointer is int64_t R::*, alternative 1 of
  // Member, so kind() gives Kind::Integer rather than Kind::OptBool.
  int64_t IsFactory = 0;
};
// Rows follow the member order, and each row follows FieldDesc's field order: name, JSON key,
// omitEmpty, column, column type, foreign key, delete rules, member pointer.
template <>
struct RecordTraits<DbCompanyInfo> {
  // N must equal the row count. More rows than N do not compile, while fewer rows leave trailing
  // entries whose text pointers are null, and stored() on such an entry would read through a null
  // pointer. Because the list is static inline there is one shared copy across translation units,
  // and Fields<R>() returns a reference to it.
  static inline const std::array<FieldDesc<DbCompanyInfo>, 18> fields{{
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "contracts,CompanyId,default;users,companyId,default", &DbCompanyInfo::CompanyId},
      {"ShortName", "shortName", false, "shortName", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::ShortName},
      {"FullName", "fullName", false, "fullName", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::FullName},
      {"DocAddress", "docAddress", false, "docAddress", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::DocAddress},
      {"FactAddress", "factAddress", false, "factAddress", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::FactAddress},
      {"DocPhone", "docPhone", false, "docPhone", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::DocPhone},
      {"FactPhone", "factPhone", false, "factPhone", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::FactPhone},
      {"INN", "inn", false, "inn", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::INN},
      {"KPP", "kpp", false, "kpp", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::KPP},
      {"OperAcc", "operAcc", false, "operAcc", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::OperAcc},
      {"BIK", "bic", false, "bic", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::BIK},
      {"CorrAcc", "corrAcc", false, "corrAcc", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::CorrAcc},
      {"BankName", "bankName", false, "bankName", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::BankName},
      {"OGRN", "ogrn", false, "ogrn", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::OGRN},
      {"CEOName", "ceoName", false, "ceoName", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::CEOName},
      {"TimeZone", "timeZone", false, "timeZone", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbCompanyInfo::TimeZone},
      {"ApiKey", "apiKey", false, "apiKey", "VARCHAR(255) NOT NULL DEFAULT '' UNIQUE", "", "", &DbCompanyInfo::ApiKey},
      {"IsFactory", "isFactory", false, "isFactory", "BOOL NOT NULL DEFAULT FALSE", "", "", &DbCompanyInfo::IsFactory},
  }};
};

// Stored record of the users table, with 22 columns. The 255-character password column can hold
// either form that CheckPass reads: a 60-character bcrypt hash or a 32-character lower-case MD5
// hex string.
struct DbUserInfo {
  // Primary key. Its delete rules name contracts.CreatorUserId and contracts.PartnerUserId with
  // the value slaveAdmin, which is the column default those two contract columns declare.
  std::string UserId;
  // Both Email and Phone are UNIQUE and NOT NULL DEFAULT '', so at most one account can hold an
  // empty e-mail and at most one an empty phone.
  std::string Email;
  std::string Phone;
  // omitEmpty is set, so an empty Password is left out of JSON, while a non-empty one is written
  // under "password".
  std::string Password;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  std::string Location;
  std::string Language;
  // The struct starts SessionLimit and RequestLimit at 0 while their columns default to 100. The
  // column default applies only when an insert leaves the column out.
  int64_t SessionLimit = 0;
  int64_t RequestLimit = 0;
  int64_t BirthdayTS = 0;
  int64_t CodeTS = 0;
  int64_t CreateTS = 0;
  int64_t BannedToTS = 0;
  int64_t LastTS = 0;
  // std::optional keeps "not given" apart from false. The absent state is the unset marker from
  // fields.h, while the BOOL NOT NULL column itself holds only true or false.
  std::optional<bool> EmailConfirm;
  std::optional<bool> PhoneConfirm;
  // EmailCode and PhoneCode are omitEmpty, so empty codes stay out of JSON; CodeTS is the separate
  // column that holds their time.
  std::string EmailCode;
  std::string PhoneCode;
  std::string AuthMethod;
  // Defaults to 'default' and references companies(companyId) with ON DELETE SET DEFAULT, so
  // deleting a company moves its users to 'default'. The companies delete rules repeat this move
  // as a MySQL trigger rule.
  std::string CompanyId;
};
// The order of these 22 rows is the order in which builders and JSON conversion walk a user.
template <>
struct RecordTraits<DbUserInfo> {
  // 22 rows for 22 members; adding a member needs a new row and a raised count.
  static inline const std::array<FieldDesc<DbUserInfo>, 22> fields{{
      {"UserId", "userId", false, "userId", "VARCHAR(100) NOT NULL PRIMARY KEY DEFAULT ''", "", "contracts,CreatorUserId,slaveAdmin;contracts,PartnerUserId,slaveAdmin", &DbUserInfo::UserId},
      {"Email", "email", false, "email", "VARCHAR(100) NOT NULL UNIQUE DEFAULT ''", "", "", &DbUserInfo::Email},
      {"Phone", "phone", false, "phone", "VARCHAR(100) NOT NULL UNIQUE DEFAULT ''", "", "", &DbUserInfo::Phone},
      {"Password", "password", true, "password", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbUserInfo::Password},
      {"FirstName", "firstName", false, "firstName", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::FirstName},
      {"MiddleName", "middleName", false, "middleName", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::MiddleName},
      {"LastName", "lastName", false, "lastName", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::LastName},
      {"Location", "location", false, "location", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::Location},
      {"Language", "language", false, "language", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::Language},
      {"SessionLimit", "sessionLimit", false, "sessionLimit", "BIGINT NOT NULL DEFAULT 100", "", "", &DbUserInfo::SessionLimit},
      {"RequestLimit", "requestLimit", false, "requestLimit", "BIGINT NOT NULL DEFAULT 100", "", "", &DbUserInfo::RequestLimit},
      {"BirthdayTS", "birthdayTS", false, "birthdayTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbUserInfo::BirthdayTS},
      {"CodeTS", "codeTS", false, "codeTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbUserInfo::CodeTS},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbUserInfo::CreateTS},
      {"BannedToTS", "bannedToTS", false, "bannedToTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbUserInfo::BannedToTS},
      {"LastTS", "lastTS", false, "lastTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbUserInfo::LastTS},
      {"EmailConfirm", "emailConfirm", false, "emailConfirm", "BOOL NOT NULL DEFAULT FALSE", "", "", &DbUserInfo::EmailConfirm},
      {"PhoneConfirm", "phoneConfirm", false, "phoneConfirm", "BOOL NOT NULL DEFAULT FALSE", "", "", &DbUserInfo::PhoneConfirm},
      {"EmailCode", "emailCode", true, "emailCode", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::EmailCode},
      {"PhoneCode", "phoneCode", true, "phoneCode", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::PhoneCode},
      {"AuthMethod", "authMethod", false, "authMethod", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbUserInfo::AuthMethod},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT 'default'", "companies(companyId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbUserInfo::CompanyId},
  }};
};

// Stored record of the contracts table. Its company and both user references are ON DELETE SET
// DEFAULT, so deleting the referenced row rewrites the contract instead of removing it.
struct DbContractInfo {
  // Its delete rule "batches,contractId,default" points batches at 'default', which is the default
  // of batches.contractId.
  std::string ContractId;
  // Comment is VARCHAR(1000), wider than the other contract texts.
  std::string Comment;
  std::string Number;
  std::string CompanyId;
  // CreatorUserId and PartnerUserId both default to 'slaveAdmin'. Deleting either user reassigns
  // the contract to that id, matching the delete rules on users.userId.
  std::string CreatorUserId;
  std::string PartnerUserId;
  int64_t CreateTS = 0;
};
template <>
struct RecordTraits<DbContractInfo> {
  // Seven rows, in member order.
  static inline const std::array<FieldDesc<DbContractInfo>, 7> fields{{
      {"ContractId", "contractId", false, "contractId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "batches,contractId,default", &DbContractInfo::ContractId},
      {"Comment", "comment", false, "comment", "VARCHAR(1000) NOT NULL DEFAULT ''", "", "", &DbContractInfo::Comment},
      {"Number", "number", false, "number", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbContractInfo::Number},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT 'default'", "companies(companyId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbContractInfo::CompanyId},
      {"CreatorUserId", "creatorUserId", false, "creatorUserId", "VARCHAR(100) NOT NULL DEFAULT 'slaveAdmin'", "users(userId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbContractInfo::CreatorUserId},
      {"PartnerUserId", "partnerUserId", false, "partnerUserId", "VARCHAR(100) NOT NULL DEFAULT 'slaveAdmin'", "users(userId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbContractInfo::PartnerUserId},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbContractInfo::CreateTS},
  }};
};

// Stored record of the batches table. ContractId defaults to 'default' and, through its foreign
// key, follows the contract on update and falls back to 'default' when the contract is deleted.
struct DbBatchInfo {
  // Its delete rules send modems.batchId and stations.batchId to 'unknown', the column default
  // that both device tables declare.
  std::string BatchId;
  std::string ContractId;
  std::string Comment;
  std::string Description;
  int64_t CreateTS = 0;
  std::string Document;
  std::string Sender;
  std::string Receiver;
  // Latitude and Longitude are REAL columns with default 0. Because the float unset marker is
  // DBL_MAX, a coordinate of 0.0 is a real value that takes part in filters.
  double Latitude = 0;
  double Longitude = 0;
  int64_t Device = 0;
  int64_t Warehouse = 0;
};
template <>
struct RecordTraits<DbBatchInfo> {
  // Twelve rows; Latitude and Longitude are the double members, so their kind is Kind::Float.
  static inline const std::array<FieldDesc<DbBatchInfo>, 12> fields{{
      {"BatchId", "batchId", false, "batchId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "modems,batchId,unknown;stations,batchId,unknown", &DbBatchInfo::BatchId},
      {"ContractId", "contractId", false, "contractId", "VARCHAR(100) NOT NULL DEFAULT 'default'", "contracts(contractId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbBatchInfo::ContractId},
      {"Comment", "comment", false, "comment", "VARCHAR(1000) NOT NULL DEFAULT ''", "", "", &DbBatchInfo::Comment},
      {"Description", "description", false, "description", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbBatchInfo::Description},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbBatchInfo::CreateTS},
      {"Document", "document", false, "document", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbBatchInfo::Document},
      {"Sender", "sender", false, "sender", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbBatchInfo::Sender},
      {"Receiver", "receiver", false, "receiver", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbBatchInfo::Receiver},
      {"Latitude", "latitude", false, "latitude", "REAL NOT NULL DEFAULT 0", "", "", &DbBatchInfo::Latitude},
      {"Longitude", "longitude", false, "longitude", "REAL NOT NULL DEFAULT 0", "", "", &DbBatchInfo::Longitude},
      {"Device", "device", false, "device", "BIGINT NOT NULL DEFAULT 0", "", "", &DbBatchInfo::Device},
      {"Warehouse", "warehouse", false, "warehouse", "BIGINT NOT NULL DEFAULT 0", "", "", &DbBatchInfo::Warehouse},
  }};
};

// Stored record of the stations table. It has the same six fields as DbModemInfo and references
// batches in the same way.
struct DbStationInfo {
  // BIGINT PRIMARY KEY with no default, so every row needs an id supplied with the insert, unlike
  // the VARCHAR keys of the other tables, which default to ''.
  int64_t StationId = 0;
  std::string BatchId;
  std::string Comment;
  int64_t CreateTS = 0;
  // The column default 'pinCodeSingle' applies only when an insert leaves the column out; the
  // struct starts with an empty text.
  std::string AccessMode;
  // omitEmpty is set, so an AccessCode of 0 is left out of JSON and reads the same there as a
  // missing code.
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbStationInfo> {
  // Six rows; AccessCode is the only row with omitEmpty set.
  static inline const std::array<FieldDesc<DbStationInfo>, 6> fields{{
      {"StationId", "stationId", false, "stationId", "BIGINT PRIMARY KEY", "", "", &DbStationInfo::StationId},
      {"BatchId", "batchId", false, "batchId", "VARCHAR(100) NOT NULL DEFAULT 'unknown'", "batches(batchId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbStationInfo::BatchId},
      {"Comment", "comment", false, "comment", "VARCHAR(1000) NOT NULL DEFAULT ''", "", "", &DbStationInfo::Comment},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbStationInfo::CreateTS},
      {"AccessMode", "accessMode", false, "accessMode", "VARCHAR(100) NOT NULL DEFAULT 'pinCodeSingle'", "", "", &DbStationInfo::AccessMode},
      {"AccessCode", "accessCode", true, "accessCode", "BIGINT NOT NULL DEFAULT 0", "", "", &DbStationInfo::AccessCode},
  }};
};

// Stored record of the modems table. It matches DbStationInfo field for field, with ModemId as the
// BIGINT key given with the insert.
struct DbModemInfo {
  int64_t ModemId = 0;
  std::string BatchId;
  std::string Comment;
  int64_t CreateTS = 0;
  std::string AccessMode;
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbModemInfo> {
  // Six rows, mirroring the station list.
  static inline const std::array<FieldDesc<DbModemInfo>, 6> fields{{
      {"ModemId", "modemId", false, "modemId", "BIGINT PRIMARY KEY", "", "", &DbModemInfo::ModemId},
      {"BatchId", "batchId", false, "batchId", "VARCHAR(100) NOT NULL DEFAULT 'unknown'", "batches(batchId) ON UPDATE CASCADE ON DELETE SET DEFAULT", "", &DbModemInfo::BatchId},
      {"Comment", "comment", false, "comment", "VARCHAR(1000) NOT NULL DEFAULT ''", "", "", &DbModemInfo::Comment},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbModemInfo::CreateTS},
      {"AccessMode", "accessMode", false, "accessMode", "VARCHAR(100) NOT NULL DEFAULT 'pinCodeSingle'", "", "", &DbModemInfo::AccessMode},
      {"AccessCode", "accessCode", true, "accessCode", "BIGINT NOT NULL DEFAULT 0", "", "", &DbModemInfo::AccessCode},
  }};
};

// Claims record with 10 fields, of which 8 are stored. Email and Phone have an empty column name,
// so stored() is false for them and they appear only in JSON and in memory.
struct DbClaimInfo {
  std::string RoleId;
  // UserId and CompanyId reference users and companies with ON DELETE CASCADE, so a claim row is
  // removed with its user or its company, whereas contracts fall back to defaults.
  std::string UserId;
  std::string Email;
  std::string Phone;
  std::string CompanyId;
  std::string Role;
  std::string Service;
  std::string Claim;
  std::string Options;
  int64_t CreateTS = 0;
};
template <>
struct RecordTraits<DbClaimInfo> {
  // The Email and Phone rows have empty column, type, foreign-key and delete-rule texts.
  static inline const std::array<FieldDesc<DbClaimInfo>, 10> fields{{
      {"RoleId", "roleId", false, "roleId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "", &DbClaimInfo::RoleId},
      {"UserId", "userId", false, "userId", "VARCHAR(100) NOT NULL DEFAULT ''", "users(userId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbClaimInfo::UserId},
      {"Email", "email", false, "", "", "", "", &DbClaimInfo::Email},
      {"Phone", "phone", false, "", "", "", "", &DbClaimInfo::Phone},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT ''", "companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbClaimInfo::CompanyId},
      {"Role", "role", false, "role", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbClaimInfo::Role},
      {"Service", "service", false, "service", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbClaimInfo::Service},
      {"Claim", "claim", false, "claim", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbClaimInfo::Claim},
      {"Options", "options", false, "options", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbClaimInfo::Options},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbClaimInfo::CreateTS},
  }};
};

// Stored record of the sessions table. UserId cascades on delete, so deleting a user removes all
// of its sessions.
struct DbSessionInfo {
  std::string SessionId;
  std::string UserId;
  // RtHash and RtHashPrev share the same VARCHAR(255) column type.
  std::string RtHash;
  std::string RtHashPrev;
  std::string Address;
  std::string UserAgent;
  std::string AuthMethod;
  int64_t CreateTS = 0;
  int64_t RefreshTS = 0;
  // Closed is an optional boolean like the user confirmations: absent means unset, while the
  // column is BOOL NOT NULL DEFAULT FALSE.
  std::optional<bool> Closed;
};
template <>
struct RecordTraits<DbSessionInfo> {
  // Ten rows, every one stored.
  static inline const std::array<FieldDesc<DbSessionInfo>, 10> fields{{
      {"SessionId", "sessionId", false, "sessionId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "", &DbSessionInfo::SessionId},
      {"UserId", "userId", false, "userId", "VARCHAR(100) NOT NULL DEFAULT ''", "users(userId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbSessionInfo::UserId},
      {"RtHash", "rtHash", false, "rtHash", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbSessionInfo::RtHash},
      {"RtHashPrev", "rtHashPrev", false, "rtHashPrev", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbSessionInfo::RtHashPrev},
      {"Address", "address", false, "address", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbSessionInfo::Address},
      {"UserAgent", "userAgent", false, "userAgent", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbSessionInfo::UserAgent},
      {"AuthMethod", "authMethod", false, "authMethod", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbSessionInfo::AuthMethod},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbSessionInfo::CreateTS},
      {"RefreshTS", "refreshTS", false, "refreshTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbSessionInfo::RefreshTS},
      {"Closed", "closed", false, "closed", "BOOL NOT NULL DEFAULT FALSE", "", "", &DbSessionInfo::Closed},
  }};
};

// Stored record of the logs table. UserIdFrom and UserIdTo both reference users with ON DELETE
// CASCADE, so deleting either user deletes the log row.
struct DbLogInfo {
  std::string LogId;
  std::string UserIdFrom;
  std::string UserIdTo;
  int64_t CreateTS = 0;
  std::string Address;
  std::string UserAgent;
  std::string Action;
  std::string Status;
  // Data is VARCHAR(1000), the widest text column in this record.
  std::string Data;
};
template <>
struct RecordTraits<DbLogInfo> {
  // Nine rows, all stored and none omitEmpty.
  static inline const std::array<FieldDesc<DbLogInfo>, 9> fields{{
      {"LogId", "logId", false, "logId", "VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "", "", &DbLogInfo::LogId},
      {"UserIdFrom", "userIdFrom", false, "userIdFrom", "VARCHAR(100) NOT NULL DEFAULT ''", "users(userId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbLogInfo::UserIdFrom},
      {"UserIdTo", "userIdTo", false, "userIdTo", "VARCHAR(100) NOT NULL DEFAULT ''", "users(userId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbLogInfo::UserIdTo},
      {"CreateTS", "createTS", false, "createTS", "BIGINT NOT NULL DEFAULT 0", "", "", &DbLogInfo::CreateTS},
      {"Address", "address", false, "address", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbLogInfo::Address},
      {"UserAgent", "userAgent", false, "userAgent", "VARCHAR(255) NOT NULL DEFAULT ''", "", "", &DbLogInfo::UserAgent},
      {"Action", "action", false, "action", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbLogInfo::Action},
      {"Status", "status", false, "status", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbLogInfo::Status},
      {"Data", "data", false, "data", "VARCHAR(1000) NOT NULL DEFAULT ''", "", "", &DbLogInfo::Data},
  }};
};

// Import log record with three VARCHAR(100) columns. None of them is declared PRIMARY KEY or
// UNIQUE, so these column types alone do not keep rows distinct.
struct DbImportLogInfo {
  std::string New;
  std::string Old;
  std::string Type;
};
template <>
struct RecordTraits<DbImportLogInfo> {
  // Three rows in member order: new, old, type.
  static inline const std::array<FieldDesc<DbImportLogInfo>, 3> fields{{
      {"New", "new", false, "new", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbImportLogInfo::New},
      {"Old", "old", false, "old", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbImportLogInfo::Old},
      {"Type", "type", false, "type", "VARCHAR(100) NOT NULL DEFAULT ''", "", "", &DbImportLogInfo::Type},
  }};
};

// Link between a user and a company, with both columns ON DELETE CASCADE. This is separate from
// DbUserInfo::CompanyId, which holds one company per user, while any number of these links may
// exist.
struct DbUserCompanyInfo {
  std::string UserId;
  std::string CompanyId;
};
template <>
struct RecordTraits<DbUserCompanyInfo> {
  // Both rows carry foreign keys and no delete rules.
  static inline const std::array<FieldDesc<DbUserCompanyInfo>, 2> fields{{
      {"UserId", "userId", false, "userId", "VARCHAR(100) NOT NULL DEFAULT ''", "users(userId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbUserCompanyInfo::UserId},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT ''", "companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbUserCompanyInfo::CompanyId},
  }};
};

// Link between a modem and a company. ModemId is BIGINT DEFAULT 0 and references modems(modemId)
// with cascade, so the link disappears with the modem or the company.
struct DbModemCompanyInfo {
  int64_t ModemId = 0;
  std::string CompanyId;
};
template <>
struct RecordTraits<DbModemCompanyInfo> {
  // Two rows; ModemId has kind Integer and CompanyId has kind Text.
  static inline const std::array<FieldDesc<DbModemCompanyInfo>, 2> fields{{
      {"ModemId", "modemId", false, "modemId", "BIGINT NOT NULL DEFAULT 0", "modems(modemId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbModemCompanyInfo::ModemId},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT ''", "companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbModemCompanyInfo::CompanyId},
  }};
};

// Link between a station and a company, built like DbModemCompanyInfo but referencing
// stations(stationId).
struct DbStationCompanyInfo {
  int64_t StationId = 0;
  std::string CompanyId;
};
template <>
struct RecordTraits<DbStationCompanyInfo> {
  // Two rows, both cascading on delete.
  static inline const std::array<FieldDesc<DbStationCompanyInfo>, 2> fields{{
      {"StationId", "stationId", false, "stationId", "BIGINT NOT NULL DEFAULT 0", "stations(stationId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbStationCompanyInfo::StationId},
      {"CompanyId", "companyId", false, "companyId", "VARCHAR(100) NOT NULL DEFAULT ''", "companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE", "", &DbStationCompanyInfo::CompanyId},
  }};
};

// Neither field has a column name, so stored() is false for both and no column definition comes
// from this list; it carries UpdateTS and Version as integers.
struct DBInfo {
  int64_t UpdateTS = 0;
  int64_t Version = 0;
};
template <>
struct RecordTraits<DBInfo> {
  // Both rows have empty SQL texts; only the name, JSON key and member are used.
  static inline const std::array<FieldDesc<DBInfo>, 2> fields{{
      {"UpdateTS", "updateTS", false, "", "", "", "", &DBInfo::UpdateTS},
      {"Version", "version", false, "", "", "", "", &DBInfo::Version},
  }};
};

// Join record for contracts. It adds the company's full and short names and the creator's and
// partner's contacts and names. Every row has an empty column name, so stored() is false
// throughout.
struct DbContractExtInfo {
  std::string ContractId;
  std::string Comment;
  std::string Number;
  std::string CompanyId;
  // CompanyFullName and CompanyShortName repeat DbCompanyInfo::FullName and ShortName under
  // prefixed names and JSON keys.
  std::string CompanyFullName;
  std::string CompanyShortName;
  std::string CreatorUserId;
  // The Creator and Partner groups repeat the same five user fields with different prefixes.
  std::string CreatorEmail;
  std::string CreatorPhone;
  std::string CreatorFirstName;
  std::string CreatorMiddleName;
  std::string CreatorLastName;
  std::string PartnerUserId;
  std::string PartnerEmail;
  std::string PartnerPhone;
  std::string PartnerFirstName;
  std::string PartnerMiddleName;
  std::string PartnerLastName;
  int64_t CreateTS = 0;
};
template <>
struct RecordTraits<DbContractExtInfo> {
  // 19 rows; no SQL text is set in any of them.
  static inline const std::array<FieldDesc<DbContractExtInfo>, 19> fields{{
      {"ContractId", "contractId", false, "", "", "", "", &DbContractExtInfo::ContractId},
      {"Comment", "comment", false, "", "", "", "", &DbContractExtInfo::Comment},
      {"Number", "number", false, "", "", "", "", &DbContractExtInfo::Number},
      {"CompanyId", "companyId", false, "", "", "", "", &DbContractExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbContractExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbContractExtInfo::CompanyShortName},
      {"CreatorUserId", "creatorUserId", false, "", "", "", "", &DbContractExtInfo::CreatorUserId},
      {"CreatorEmail", "creatorEmail", false, "", "", "", "", &DbContractExtInfo::CreatorEmail},
      {"CreatorPhone", "creatorPhone", false, "", "", "", "", &DbContractExtInfo::CreatorPhone},
      {"CreatorFirstName", "creatorFirstName", false, "", "", "", "", &DbContractExtInfo::CreatorFirstName},
      {"CreatorMiddleName", "creatorMiddleName", false, "", "", "", "", &DbContractExtInfo::CreatorMiddleName},
      {"CreatorLastName", "creatorLastName", false, "", "", "", "", &DbContractExtInfo::CreatorLastName},
      {"PartnerUserId", "partnerUserId", false, "", "", "", "", &DbContractExtInfo::PartnerUserId},
      {"PartnerEmail", "partnerEmail", false, "", "", "", "", &DbContractExtInfo::PartnerEmail},
      {"PartnerPhone", "partnerPhone", false, "", "", "", "", &DbContractExtInfo::PartnerPhone},
      {"PartnerFirstName", "partnerFirstName", false, "", "", "", "", &DbContractExtInfo::PartnerFirstName},
      {"PartnerMiddleName", "partnerMiddleName", false, "", "", "", "", &DbContractExtInfo::PartnerMiddleName},
      {"PartnerLastName", "partnerLastName", false, "", "", "", "", &DbContractExtInfo::PartnerLastName},
      {"CreateTS", "createTS", false, "", "", "", "", &DbContractExtInfo::CreateTS},
  }};
};

// Join record for batches. It adds ContractComment and ContractNumber from the batch's contract to
// the batch's own fields.
struct DbBatchExtInfo {
  std::string BatchId;
  std::string ContractId;
  std::string ContractComment;
  std::string ContractNumber;
  std::string Comment;
  std::string Description;
  int64_t CreateTS = 0;
  std::string Document;
  std::string Sender;
  std::string Receiver;
  // Latitude and Longitude stay doubles here too, so their kind is Float as in DbBatchInfo.
  double Latitude = 0;
  double Longitude = 0;
  int64_t Device = 0;
  int64_t Warehouse = 0;
};
template <>
struct RecordTraits<DbBatchExtInfo> {
  // 14 rows in member order, none stored.
  static inline const std::array<FieldDesc<DbBatchExtInfo>, 14> fields{{
      {"BatchId", "batchId", false, "", "", "", "", &DbBatchExtInfo::BatchId},
      {"ContractId", "contractId", false, "", "", "", "", &DbBatchExtInfo::ContractId},
      {"ContractComment", "contractComment", false, "", "", "", "", &DbBatchExtInfo::ContractComment},
      {"ContractNumber", "contractNumber", false, "", "", "", "", &DbBatchExtInfo::ContractNumber},
      {"Comment", "comment", false, "", "", "", "", &DbBatchExtInfo::Comment},
      {"Description", "description", false, "", "", "", "", &DbBatchExtInfo::Description},
      {"CreateTS", "createTS", false, "", "", "", "", &DbBatchExtInfo::CreateTS},
      {"Document", "document", false, "", "", "", "", &DbBatchExtInfo::Document},
      {"Sender", "sender", false, "", "", "", "", &DbBatchExtInfo::Sender},
      {"Receiver", "receiver", false, "", "", "", "", &DbBatchExtInfo::Receiver},
      {"Latitude", "latitude", false, "", "", "", "", &DbBatchExtInfo::Latitude},
      {"Longitude", "longitude", false, "", "", "", "", &DbBatchExtInfo::Longitude},
      {"Device", "device", false, "", "", "", "", &DbBatchExtInfo::Device},
      {"Warehouse", "warehouse", false, "", "", "", "", &DbBatchExtInfo::Warehouse},
  }};
};

// Join record for stations. It adds batch, contract and company texts, including the company's
// ApiKey, to the station's own fields.
struct DbStationExtInfo {
  int64_t StationId = 0;
  std::string BatchId;
  std::string BatchComment;
  std::string BatchDescription;
  std::string ContractId;
  std::string ContractComment;
  std::string ContractNumber;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
  // CompanyApiKey is not omitEmpty, so it appears in JSON even when empty, unlike AccessCode.
  std::string CompanyApiKey;
  std::string Comment;
  int64_t CreateTS = 0;
  std::string AccessMode;
  // AccessCode keeps omitEmpty as in DbStationInfo, so a 0 code is left out of JSON.
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbStationExtInfo> {
  // 15 rows; only AccessCode has omitEmpty set.
  static inline const std::array<FieldDesc<DbStationExtInfo>, 15> fields{{
      {"StationId", "stationId", false, "", "", "", "", &DbStationExtInfo::StationId},
      {"BatchId", "batchId", false, "", "", "", "", &DbStationExtInfo::BatchId},
      {"BatchComment", "batchComment", false, "", "", "", "", &DbStationExtInfo::BatchComment},
      {"BatchDescription", "batchDescription", false, "", "", "", "", &DbStationExtInfo::BatchDescription},
      {"ContractId", "contractId", false, "", "", "", "", &DbStationExtInfo::ContractId},
      {"ContractComment", "contractComment", false, "", "", "", "", &DbStationExtInfo::ContractComment},
      {"ContractNumber", "contractNumber", false, "", "", "", "", &DbStationExtInfo::ContractNumber},
      {"CompanyId", "companyId", false, "", "", "", "", &DbStationExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbStationExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbStationExtInfo::CompanyShortName},
      {"CompanyApiKey", "companyApiKey", false, "", "", "", "", &DbStationExtInfo::CompanyApiKey},
      {"Comment", "comment", false, "", "", "", "", &DbStationExtInfo::Comment},
      {"CreateTS", "createTS", false, "", "", "", "", &DbStationExtInfo::CreateTS},
      {"AccessMode", "accessMode", false, "", "", "", "", &DbStationExtInfo::AccessMode},
      {"AccessCode", "accessCode", true, "", "", "", "", &DbStationExtInfo::AccessCode},
  }};
};

// Join record for modems, with the same layout as DbStationExtInfo and ModemId in place of
// StationId.
struct DbModemExtInfo {
  int64_t ModemId = 0;
  std::string BatchId;
  std::string BatchComment;
  std::string BatchDescription;
  std::string ContractId;
  std::string ContractComment;
  std::string ContractNumber;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
  std::string CompanyApiKey;
  std::string Comment;
  int64_t CreateTS = 0;
  std::string AccessMode;
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbModemExtInfo> {
  // 15 rows, mirroring the station join list.
  static inline const std::array<FieldDesc<DbModemExtInfo>, 15> fields{{
      {"ModemId", "modemId", false, "", "", "", "", &DbModemExtInfo::ModemId},
      {"BatchId", "batchId", false, "", "", "", "", &DbModemExtInfo::BatchId},
      {"BatchComment", "batchComment", false, "", "", "", "", &DbModemExtInfo::BatchComment},
      {"BatchDescription", "batchDescription", false, "", "", "", "", &DbModemExtInfo::BatchDescription},
      {"ContractId", "contractId", false, "", "", "", "", &DbModemExtInfo::ContractId},
      {"ContractComment", "contractComment", false, "", "", "", "", &DbModemExtInfo::ContractComment},
      {"ContractNumber", "contractNumber", false, "", "", "", "", &DbModemExtInfo::ContractNumber},
      {"CompanyId", "companyId", false, "", "", "", "", &DbModemExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbModemExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbModemExtInfo::CompanyShortName},
      {"CompanyApiKey", "companyApiKey", false, "", "", "", "", &DbModemExtInfo::CompanyApiKey},
      {"Comment", "comment", false, "", "", "", "", &DbModemExtInfo::Comment},
      {"CreateTS", "createTS", false, "", "", "", "", &DbModemExtInfo::CreateTS},
      {"AccessMode", "accessMode", false, "", "", "", "", &DbModemExtInfo::AccessMode},
      {"AccessCode", "accessCode", true, "", "", "", "", &DbModemExtInfo::AccessCode},
  }};
};

// Join record for claims. Unlike DbClaimInfo it adds the user's names and the company's names and
// ApiKey, and none of its fields is stored.
struct DbClaimExtInfo {
  std::string RoleId;
  std::string UserId;
  std::string Email;
  std::string Phone;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
  std::string CompanyApiKey;
  std::string Role;
  std::string Service;
  std::string Claim;
  std::string Options;
  int64_t CreateTS = 0;
};
template <>
struct RecordTraits<DbClaimExtInfo> {
  // 16 rows in member order.
  static inline const std::array<FieldDesc<DbClaimExtInfo>, 16> fields{{
      {"RoleId", "roleId", false, "", "", "", "", &DbClaimExtInfo::RoleId},
      {"UserId", "userId", false, "", "", "", "", &DbClaimExtInfo::UserId},
      {"Email", "email", false, "", "", "", "", &DbClaimExtInfo::Email},
      {"Phone", "phone", false, "", "", "", "", &DbClaimExtInfo::Phone},
      {"FirstName", "firstName", false, "", "", "", "", &DbClaimExtInfo::FirstName},
      {"MiddleName", "middleName", false, "", "", "", "", &DbClaimExtInfo::MiddleName},
      {"LastName", "lastName", false, "", "", "", "", &DbClaimExtInfo::LastName},
      {"CompanyId", "companyId", false, "", "", "", "", &DbClaimExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbClaimExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbClaimExtInfo::CompanyShortName},
      {"CompanyApiKey", "companyApiKey", false, "", "", "", "", &DbClaimExtInfo::CompanyApiKey},
      {"Role", "role", false, "", "", "", "", &DbClaimExtInfo::Role},
      {"Service", "service", false, "", "", "", "", &DbClaimExtInfo::Service},
      {"Claim", "claim", false, "", "", "", "", &DbClaimExtInfo::Claim},
      {"Options", "options", false, "", "", "", "", &DbClaimExtInfo::Options},
      {"CreateTS", "createTS", false, "", "", "", "", &DbClaimExtInfo::CreateTS},
  }};
};

// Join record for sessions. It adds the user's e-mail, phone and names; Closed stays an optional
// boolean, kind OptBool.
struct DbSessionExtInfo {
  std::string SessionId;
  std::string UserId;
  std::string Email;
  std::string Phone;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  std::string RtHash;
  std::string RtHashPrev;
  std::string Address;
  std::string UserAgent;
  std::string AuthMethod;
  int64_t CreateTS = 0;
  int64_t RefreshTS = 0;
  std::optional<bool> Closed;
};
template <>
struct RecordTraits<DbSessionExtInfo> {
  // 15 rows in member order.
  static inline const std::array<FieldDesc<DbSessionExtInfo>, 15> fields{{
      {"SessionId", "sessionId", false, "", "", "", "", &DbSessionExtInfo::SessionId},
      {"UserId", "userId", false, "", "", "", "", &DbSessionExtInfo::UserId},
      {"Email", "email", false, "", "", "", "", &DbSessionExtInfo::Email},
      {"Phone", "phone", false, "", "", "", "", &DbSessionExtInfo::Phone},
      {"FirstName", "firstName", false, "", "", "", "", &DbSessionExtInfo::FirstName},
      {"MiddleName", "middleName", false, "", "", "", "", &DbSessionExtInfo::MiddleName},
      {"LastName", "lastName", false, "", "", "", "", &DbSessionExtInfo::LastName},
      {"RtHash", "rtHash", false, "", "", "", "", &DbSessionExtInfo::RtHash},
      {"RtHashPrev", "rtHashPrev", false, "", "", "", "", &DbSessionExtInfo::RtHashPrev},
      {"Address", "address", false, "", "", "", "", &DbSessionExtInfo::Address},
      {"UserAgent", "userAgent", false, "", "", "", "", &DbSessionExtInfo::UserAgent},
      {"AuthMethod", "authMethod", false, "", "", "", "", &DbSessionExtInfo::AuthMethod},
      {"CreateTS", "createTS", false, "", "", "", "", &DbSessionExtInfo::CreateTS},
      {"RefreshTS", "refreshTS", false, "", "", "", "", &DbSessionExtInfo::RefreshTS},
      {"Closed", "closed", false, "", "", "", "", &DbSessionExtInfo::Closed},
  }};
};

// Join record for logs. Each of the From and To sides expands a user id into e-mail, phone and
// three name fields.
struct DbLogExtInfo {
  std::string LogId;
  std::string UserIdFrom;
  std::string EmailFrom;
  std::string PhoneFrom;
  std::string FirstNameFrom;
  std::string MiddleNameFrom;
  std::string LastNameFrom;
  std::string UserIdTo;
  std::string EmailTo;
  std::string PhoneTo;
  std::string FirstNameTo;
  std::string MiddleNameTo;
  std::string LastNameTo;
  int64_t CreateTS = 0;
  std::string Address;
  std::string UserAgent;
  std::string Action;
  std::string Status;
  std::string Data;
};
template <>
struct RecordTraits<DbLogExtInfo> {
  // 19 rows; the From and To groups use matching suffixed JSON keys.
  static inline const std::array<FieldDesc<DbLogExtInfo>, 19> fields{{
      {"LogId", "logId", false, "", "", "", "", &DbLogExtInfo::LogId},
      {"UserIdFrom", "userIdFrom", false, "", "", "", "", &DbLogExtInfo::UserIdFrom},
      {"EmailFrom", "emailFrom", false, "", "", "", "", &DbLogExtInfo::EmailFrom},
      {"PhoneFrom", "phoneFrom", false, "", "", "", "", &DbLogExtInfo::PhoneFrom},
      {"FirstNameFrom", "firstNameFrom", false, "", "", "", "", &DbLogExtInfo::FirstNameFrom},
      {"MiddleNameFrom", "middleNameFrom", false, "", "", "", "", &DbLogExtInfo::MiddleNameFrom},
      {"LastNameFrom", "lastNameFrom", false, "", "", "", "", &DbLogExtInfo::LastNameFrom},
      {"UserIdTo", "userIdTo", false, "", "", "", "", &DbLogExtInfo::UserIdTo},
      {"EmailTo", "emailTo", false, "", "", "", "", &DbLogExtInfo::EmailTo},
      {"PhoneTo", "phoneTo", false, "", "", "", "", &DbLogExtInfo::PhoneTo},
      {"FirstNameTo", "firstNameTo", false, "", "", "", "", &DbLogExtInfo::FirstNameTo},
      {"MiddleNameTo", "middleNameTo", false, "", "", "", "", &DbLogExtInfo::MiddleNameTo},
      {"LastNameTo", "lastNameTo", false, "", "", "", "", &DbLogExtInfo::LastNameTo},
      {"CreateTS", "createTS", false, "", "", "", "", &DbLogExtInfo::CreateTS},
      {"Address", "address", false, "", "", "", "", &DbLogExtInfo::Address},
      {"UserAgent", "userAgent", false, "", "", "", "", &DbLogExtInfo::UserAgent},
      {"Action", "action", false, "", "", "", "", &DbLogExtInfo::Action},
      {"Status", "status", false, "", "", "", "", &DbLogExtInfo::Status},
      {"Data", "data", false, "", "", "", "", &DbLogExtInfo::Data},
  }};
};

// A user joined with one company's id and names: the user fields of DbUserSimpleInfo plus company
// texts instead of a list.
struct DbUserExtCompanyInfo {
  std::string UserId;
  std::string Email;
  std::string Phone;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
};
template <>
struct RecordTraits<DbUserExtCompanyInfo> {
  // Nine rows, all text.
  static inline const std::array<FieldDesc<DbUserExtCompanyInfo>, 9> fields{{
      {"UserId", "userId", false, "", "", "", "", &DbUserExtCompanyInfo::UserId},
      {"Email", "email", false, "", "", "", "", &DbUserExtCompanyInfo::Email},
      {"Phone", "phone", false, "", "", "", "", &DbUserExtCompanyInfo::Phone},
      {"FirstName", "firstName", false, "", "", "", "", &DbUserExtCompanyInfo::FirstName},
      {"MiddleName", "middleName", false, "", "", "", "", &DbUserExtCompanyInfo::MiddleName},
      {"LastName", "lastName", false, "", "", "", "", &DbUserExtCompanyInfo::LastName},
      {"CompanyId", "companyId", false, "", "", "", "", &DbUserExtCompanyInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbUserExtCompanyInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbUserExtCompanyInfo::CompanyShortName},
  }};
};

// Modem-company link joined with the company's names.
struct DbModemCompanyExtInfo {
  int64_t ModemId = 0;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
};
template <>
struct RecordTraits<DbModemCompanyExtInfo> {
  // Four rows; ModemId is the only integer.
  static inline const std::array<FieldDesc<DbModemCompanyExtInfo>, 4> fields{{
      {"ModemId", "modemId", false, "", "", "", "", &DbModemCompanyExtInfo::ModemId},
      {"CompanyId", "companyId", false, "", "", "", "", &DbModemCompanyExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbModemCompanyExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbModemCompanyExtInfo::CompanyShortName},
  }};
};

// Station-company link joined with the company's names.
struct DbStationCompanyExtInfo {
  int64_t StationId = 0;
  std::string CompanyId;
  std::string CompanyFullName;
  std::string CompanyShortName;
};
template <>
struct RecordTraits<DbStationCompanyExtInfo> {
  // Four rows; StationId is the only integer.
  static inline const std::array<FieldDesc<DbStationCompanyExtInfo>, 4> fields{{
      {"StationId", "stationId", false, "", "", "", "", &DbStationCompanyExtInfo::StationId},
      {"CompanyId", "companyId", false, "", "", "", "", &DbStationCompanyExtInfo::CompanyId},
      {"CompanyFullName", "companyFullName", false, "", "", "", "", &DbStationCompanyExtInfo::CompanyFullName},
      {"CompanyShortName", "companyShortName", false, "", "", "", "", &DbStationCompanyExtInfo::CompanyShortName},
  }};
};

// Short company record and the element type of CompanySimpleList. fields.h declares it in advance
// so that the Member variant can name the list before this definition.
struct DbCompanySimpleInfo {
  std::string CompanyId;
  std::string ShortName;
  std::string FullName;
};
template <>
struct RecordTraits<DbCompanySimpleInfo> {
  // Three text rows.
  static inline const std::array<FieldDesc<DbCompanySimpleInfo>, 3> fields{{
      {"CompanyId", "companyId", false, "", "", "", "", &DbCompanySimpleInfo::CompanyId},
      {"ShortName", "shortName", false, "", "", "", "", &DbCompanySimpleInfo::ShortName},
      {"FullName", "fullName", false, "", "", "", "", &DbCompanySimpleInfo::FullName},
  }};
};

// Short user record, as returned by IDbUsers::GetLikeSimple: contact and name texts plus an
// optional company list.
struct DbUserSimpleInfo {
  std::string UserId;
  std::string Email;
  std::string Phone;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  // This is Member alternative 5, so its kind is Kind::List. An absent optional and an empty
  // vector are distinct states.
  std::optional<std::vector<DbCompanySimpleInfo>> Companies;
};
template <>
struct RecordTraits<DbUserSimpleInfo> {
  // Seven rows, the last one holding the company list.
  static inline const std::array<FieldDesc<DbUserSimpleInfo>, 7> fields{{
      {"UserId", "userId", false, "", "", "", "", &DbUserSimpleInfo::UserId},
      {"Email", "email", false, "", "", "", "", &DbUserSimpleInfo::Email},
      {"Phone", "phone", false, "", "", "", "", &DbUserSimpleInfo::Phone},
      {"FirstName", "firstName", false, "", "", "", "", &DbUserSimpleInfo::FirstName},
      {"MiddleName", "middleName", false, "", "", "", "", &DbUserSimpleInfo::MiddleName},
      {"LastName", "lastName", false, "", "", "", "", &DbUserSimpleInfo::LastName},
      {"Companies", "companies", false, "", "", "", "", &DbUserSimpleInfo::Companies},
  }};
};

// Access record for modems. ModemId is an nlohmann::json value (Kind::Any) rather than an int64_t
// as in DbModemInfo, so it holds whatever JSON value it is given.
struct DbModemAccess {
  nlohmann::json ModemId;
  std::string UserId;
  std::string CompanyId;
  // omitEmpty is set, so an AccessCode of 0 is left out of JSON.
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbModemAccess> {
  // Four rows; the first has kind Any.
  static inline const std::array<FieldDesc<DbModemAccess>, 4> fields{{
      {"ModemId", "modemId", false, "", "", "", "", &DbModemAccess::ModemId},
      {"UserId", "userId", false, "", "", "", "", &DbModemAccess::UserId},
      {"CompanyId", "companyId", false, "", "", "", "", &DbModemAccess::CompanyId},
      {"AccessCode", "accessCode", true, "", "", "", "", &DbModemAccess::AccessCode},
  }};
};

// Access record for stations, built like DbModemAccess with StationId as a JSON value.
struct DbStationAccess {
  nlohmann::json StationId;
  std::string UserId;
  std::string CompanyId;
  int64_t AccessCode = 0;
};
template <>
struct RecordTraits<DbStationAccess> {
  // Four rows, mirroring DbModemAccess.
  static inline const std::array<FieldDesc<DbStationAccess>, 4> fields{{
      {"StationId", "stationId", false, "", "", "", "", &DbStationAccess::StationId},
      {"UserId", "userId", false, "", "", "", "", &DbStationAccess::UserId},
      {"CompanyId", "companyId", false, "", "", "", "", &DbStationAccess::CompanyId},
      {"AccessCode", "accessCode", true, "", "", "", "", &DbStationAccess::AccessCode},
  }};
};


}  // namespace dbIface
