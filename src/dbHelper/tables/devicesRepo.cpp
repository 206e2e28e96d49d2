// Modems and stations: devices stored in their batches, searched within the API-key scope, listed
// by id, and their PIN-code access checked and consumed. One implementation serves both tables;
// only the names of the table, its id and the records differ.
#include "dbHelper/tables/devicesRepo.h"

#include <cmath>
#include <limits>

#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {

DeviceTable ModemTable(const Dialect& d) {
  return {"modems", "modemId", d.modemCompany};
}
DeviceTable StationTable(const Dialect& d) {
  return {"stations", "stationId", d.stationCompany};
}

std::string DeviceScope(const DeviceTable& t, const std::string& columns) {
  return Fill(
      "SELECT %s FROM %s INNER JOIN batches ON %s.batchId = batches.batchId "
      "INNER JOIN contracts ON batches.contractId = contracts.contractId "
      "INNER JOIN companies ON contracts.companyId = companies.companyId AND companies.apiKey IN {keys} "
      "UNION ALL SELECT %s FROM %s INNER JOIN %s ON %s.%s = %s.%s "
      "INNER JOIN companies ON %s.companyId = companies.companyId AND companies.apiKey IN {keys}",
      {columns, t.table, t.table, columns, t.table, t.relation, t.table, t.key, t.relation, t.key,
       t.relation});
}

namespace {

using dbIface::DbModemAccess;
using dbIface::DbModemExtInfo;
using dbIface::DbModemInfo;
using dbIface::DbStationAccess;
using dbIface::DbStationExtInfo;
using dbIface::DbStationInfo;

// The ids the keys reach, for the access check: owned through batch and contract, or linked.
std::string Reachable(const DeviceTable& t) {
  return Fill(
      "SELECT %s FROM %s WHERE batchId IN (SELECT batchId FROM batches WHERE contractId IN "
      "(SELECT contractId FROM contracts WHERE companyId IN (SELECT companyId FROM companies WHERE apiKey IN "
      "{keys}))) UNION ALL SELECT %s FROM %s WHERE companyId IN "
      "(SELECT companyId FROM companies WHERE apiKey IN {keys})",
      {t.key, t.table, t.key, t.relation});
}

// The joined listing: a page of the devices (or of `mmm`) completed with batch, contract and the
// contract's company. `company` aliases that company, `apiKey` is the last column selected.
std::string ExtSelect(const DeviceTable& t, const std::string& company, const std::string& apiKey) {
  return Fill(
      "SELECT m.%s, m.batchId, m.comment, m.createTS, m.accessMode, m.accessCode, b.batchId, b.comment, "
      "b.description, contr.contractId, contr.comment, contr.number, %s.companyId, %s.shortName, "
      "%s.fullName, "
      "%s FROM (SELECT * FROM {from} {where} {order} {paging}) m LEFT JOIN batches b ON b.batchId = "
      "m.batchId "
      "LEFT JOIN contracts contr ON contr.contractId = b.contractId "
      "LEFT JOIN companies %s ON %s.companyId = contr.companyId",
      {t.key, company, company, company, apiKey, company, company});
}

// A device id arrives as any JSON value; only a number names a device, truncated toward zero.
// Numbers beyond 64 bits saturate and so name no device.
std::optional<int64_t> DeviceId(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  // NaN (which no JSON text holds, but a caller's value can) names nothing, like a non-number.
  if (!v.is_number_float() || std::isnan(v.get<double>())) return std::nullopt;
  double x = std::trunc(v.get<double>());
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (x >= limit) return std::numeric_limits<int64_t>::max();
  if (x < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

// The access modes: whether a check needs the PIN code, and whether a close consumes the access.
struct AccessMode {
  const char* name;
  bool pin;
  bool single;
  bool closed;
};
constexpr AccessMode kModes[] = {
    {"multi", false, false, false},       {"single", false, true, false},
    {"pinCodeMulti", true, false, false}, {"pinCodeSingle", true, true, false},
    {"closed", false, false, true},
};

const AccessMode* FindMode(const std::string& name) {
  for (const auto& m : kModes)
    if (name == m.name) return &m;
  return nullptr;
}

// What tells one kind of device from the other in its records: the id's field name and members.
template <class R, class A>
struct DeviceFields {
  const char* id;
  int64_t R::*deviceId;
  nlohmann::json A::*accessId;
};

template <class I, dbIface::Record R, dbIface::Record E, class A>
class Devices final : public I {
 public:
  Devices(const Environment& env, const Dialect& d, DeviceTable names, DeviceFields<R, A> fields)
      : names_(std::move(names)),
        f_(fields),
        // The PIN code is read with every row and dropped: it leaves only through AccessCodeCheck.
        t_(env, d,
           {.table = names_.table,
            .key = names_.key,
            .hidden = {"accessCode"},
            .ensure = d.mysql ? Ensure::EachIndex : Ensure::Always,
            .rebuilds = false,
            .scope = DeviceScope(names_, names_.table + ".*"),
            .reachable = Reachable(names_)}),
        extDecoder_(RowDecoder<E>::Named({f_.id, "BatchId", "Comment", "CreateTS", "AccessMode",
                                          "-AccessCode", "BatchId", "BatchComment", "BatchDescription",
                                          "ContractId", "ContractComment", "ContractNumber", "CompanyId",
                                          "CompanyShortName", "CompanyFullName", "CompanyApiKey"})) {}

  std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(const Keys& ids,
                                                               const Keys& apiKeys) override {
    return t_.AccessApiKeyCheck(ids, apiKeys, true);
  }

  Error AccessCodeCheck(const A& access) override {
    auto [stored, err] = readAccess(access);
    if (err) return err;
    const AccessMode* mode = FindMode(stored.mode);
    if (!mode) return "unknown accessMode";
    if (mode->closed) return "access by pin code closed";
    if (mode->pin && (access.AccessCode == 0 || access.AccessCode != stored.code)) return "wrong pin code";
    return std::nullopt;
  }

  // The closing statement itself requires a single-use mode, so of two overlapping closes only one
  // changes the row; the other finds it closed and gets "no such".
  Error AccessCodeClose(const A& access) override {
    auto [stored, err] = readAccess(access);
    if (err) return err;
    const AccessMode* mode = FindMode(stored.mode);
    if (!mode) return "unknown accessMode";
    if (!mode->single) return std::nullopt;
    auto [changed, execErr] =
        t_.Db().Exec("UPDATE " + names_.table + " SET accessMode = 'closed' WHERE " + names_.key +
                         " = ? AND accessMode IN ('single', 'pinCodeSingle')",
                     {stored.id});
    if (execErr) return execErr;
    if (changed != 1) return noSuch(stored.id);
    return std::nullopt;
  }

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const R& filter, const Keys& apiKeys, bool orFlag) override {
    return {t_.CountLike(filter, apiKeys, orFlag).first, std::nullopt};
  }

  Error Create(R& device) override { return CreateMany(std::span<R>(&device, 1), {})[0]; }

  std::vector<Error> CreateMany(std::span<R> devices, const std::vector<bool>& expectRefused) override {
    auto prepare = [this](R& device) -> Error {
      if (device.*f_.deviceId == 0) return "invalid id";
      if (device.CreateTS == 0) device.CreateTS = NowTS();
      if (device.BatchId.empty()) device.BatchId = "unknown";
      return std::nullopt;
    };
    return t_.CreateMany(devices, prepare, expectRefused);
  }

  Error DropSearchIndexes() override { return t_.DropSearchIndexes(); }
  Error CreateSearchIndexes() override { return t_.CreateSearchIndexes(); }

  Error DeleteById(int64_t id) override { return t_.DeleteById(id); }

  std::pair<std::vector<R>, Error> GetById(const std::string& id) override { return t_.GetById(id); }

  std::pair<std::vector<R>, Error> GetLike(const R& filter, const Keys& apiKeys, const std::string& order,
                                           int64_t offset, int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, apiKeys, order, offset, limit, orFlag);
  }

  // With keys the scope carries the key that reached each device, so a device reached twice comes
  // back twice, each time naming its contract's company and the granting key.
  std::pair<std::vector<E>, Error> GetLikeExt(const R& filter, const Keys& apiKeys, const std::string& order,
                                              int64_t offset, int64_t limit, bool orFlag) override {
    bool scoped = TableRepo<R>::Scoped(apiKeys);
    std::string text =
        (scoped ? ExtSelect(names_, "comp1", "m.apiKey") : ExtSelect(names_, "comp", "comp.apiKey")) + " " +
        t_.Order(order, "m.");
    std::string scope = DeviceScope(names_, names_.table + ".*, companies.apiKey");
    return t_.template ListJoinedIn<E>(scope, text, extDecoder_, t_.Likes(filter, orFlag), apiKeys,
                                       t_.Order(order), offset, limit);
  }

  std::pair<std::vector<int64_t>, Error> ListLike(const R& filter, const Keys& apiKeys, int64_t offset,
                                                  int64_t limit, bool orFlag) override {
    auto decode = [](sqldb::Rows& rows, int64_t& id) { return rows.ScanAll(&id); };
    return t_.template ListJoined<int64_t>("SELECT " + names_.key + " FROM {from} {where} {paging}", decode,
                                           t_.Likes(filter, orFlag), apiKeys, "", offset, limit);
  }

  // A CreateTS or AccessCode of 0 keeps the stored value; empty texts are never written. The
  // statement must match exactly the one row (MySQL pools count matched, not changed, rows).
  Error Update(R& device) override {
    int64_t id = device.*f_.deviceId;
    if (id == 0) return "id is empty";
    if (device.CreateTS == 0) device.CreateTS = dbIface::UnsetInt;
    if (device.AccessCode == 0) device.AccessCode = dbIface::UnsetInt;
    auto [rows, err] = t_.UpdateSetsRows(device, id);
    if (err) return err;
    if (rows != 1) return noSuch(id);
    return std::nullopt;
  }

  Error UpdateScheme(int64_t) override { return std::nullopt; }

 private:
  struct StoredAccess {
    int64_t id = 0;
    int64_t code = 0;
    std::string mode;
  };

  static std::string noSuch(int64_t id) { return std::to_string(id) + " no such"; }

  // The stored PIN code and mode of the device the request names.
  std::pair<StoredAccess, Error> readAccess(const A& access) const {
    auto id = DeviceId(access.*f_.accessId);
    if (!id) return {{}, "wrong id type"};
    auto decode = [](sqldb::Rows& rows, StoredAccess& s) { return rows.ScanAll(&s.code, &s.mode); };
    auto [rows, err] = SelectAll<StoredAccess>(
        t_.Db(), "SELECT accessCode, accessMode FROM " + names_.table + " WHERE " + names_.key + " = ?",
        {*id}, decode, OnDecodeError::Stop);
    if (err) return {{}, err};
    if (rows.empty()) return {{}, "no rows in result set"};
    rows[0].id = *id;
    return {rows[0], std::nullopt};
  }

  DeviceTable names_;
  DeviceFields<R, A> f_;
  TableRepo<R> t_;
  RowDecoder<E> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbModems> NewModems(const Environment& env, const Dialect& d) {
  return std::make_shared<Devices<dbIface::IDbModems, DbModemInfo, DbModemExtInfo, DbModemAccess>>(
      env, d, ModemTable(d),
      DeviceFields<DbModemInfo, DbModemAccess>{"ModemId", &DbModemInfo::ModemId, &DbModemAccess::ModemId});
}

std::shared_ptr<dbIface::IDbStations> NewStations(const Environment& env, const Dialect& d) {
  return std::make_shared<Devices<dbIface::IDbStations, DbStationInfo, DbStationExtInfo, DbStationAccess>>(
      env, d, StationTable(d),
      DeviceFields<DbStationInfo, DbStationAccess>{"StationId", &DbStationInfo::StationId,
                                                   &DbStationAccess::StationId});
}

}  // namespace dbHelper::tables
