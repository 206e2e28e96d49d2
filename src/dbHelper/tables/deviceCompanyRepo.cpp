// The device–company relations: links that give a company's API key access to a modem or a station
// besides ownership through the device's batch. One implementation serves both relation tables.
// Searches match exactly or by containment; with keys they cover the relation rows of every device
// in the keys' scope, once per time the device occurs there.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/devicesRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbModemCompanyExtInfo;
using dbIface::DbModemCompanyInfo;
using dbIface::DbStationCompanyExtInfo;
using dbIface::DbStationCompanyInfo;

template <class I, dbIface::Record R, dbIface::Record E>
class DeviceCompany final : public I {
 public:
  // `idField` names the device id in the records, `deviceId` is that member of R.
  DeviceCompany(const Environment& env, const Dialect& d, DeviceTable device, const char* idField,
                int64_t R::*deviceId)
      : device_(std::move(device)),
        deviceId_(deviceId),
        t_(env, d,
           {.table = device_.relation,
            .unique = "UNIQUE(" + device_.key + ", companyId)",
            .scope = DeviceScope(device_, device_.table + "." + device_.key)}),
        extDecoder_(RowDecoder<E>::Named({idField, "CompanyId", "CompanyShortName", "CompanyFullName"})) {}

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const R& filter, const Keys& apiKeys, bool orFlag,
                                      bool exactFlag) override {
    sqldb::Args args;
    std::string text = t_.ScopePrefix(apiKeys, args) + "SELECT count(*) FROM " + rows(apiKeys);
    Condition where = condition(filter, apiKeys, orFlag, exactFlag);
    args.insert(args.end(), where.args.begin(), where.args.end());
    return {t_.countOf(text + where.text, args).first, std::nullopt};
  }

  Error Create(const R& relation) override {
    if (Error refused = check(relation)) return refused;
    return t_.Insert(relation);
  }

  std::vector<Error> CreateMany(std::span<R> relations, const std::vector<bool>& expectRefused) override {
    return t_.CreateMany(relations, [this](const R& relation) { return check(relation); }, expectRefused);
  }

  // A device id of 0 means "any device", so a filter naming only a company removes all its links.
  Error Delete(R& filter) override {
    if (filter.*deviceId_ == 0) filter.*deviceId_ = dbIface::UnsetInt;
    return t_.DeleteMatching(filter, "id not exist");
  }

  std::pair<std::vector<R>, Error> GetLike(const R& filter, const Keys& apiKeys, int64_t offset,
                                           int64_t limit, bool orFlag, bool exactFlag) override {
    return t_.template ListJoined<R>(page(apiKeys), RowDecoder<R>::Stored(),
                                     condition(filter, apiKeys, orFlag, exactFlag), apiKeys, "", offset,
                                     limit);
  }

  std::pair<std::vector<E>, Error> GetLikeExt(const R& filter, const Keys& apiKeys, int64_t offset,
                                              int64_t limit, bool orFlag, bool exactFlag) override {
    std::string text = Fill(
        "SELECT m.%s, m.companyId, comp.shortName, comp.fullName FROM (%s) m "
        "LEFT JOIN companies comp ON comp.companyId = m.companyId",
        {device_.key, page(apiKeys)});
    return t_.template ListJoined<E>(text, extDecoder_, condition(filter, apiKeys, orFlag, exactFlag),
                                     apiKeys, "", offset, limit);
  }

  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  Error check(const R& relation) const {
    if (relation.*deviceId_ == 0 || relation.CompanyId.empty()) return "some field empty";
    return std::nullopt;
  }

  // The relation rows searched: all, or with keys those of the devices in `mmm`, joined on the id.
  std::string rows(const Keys& apiKeys) const {
    const std::string& rel = device_.relation;
    if (!TableRepo<R>::Scoped(apiKeys)) return rel + " ";
    return Fill("%s INNER JOIN mmm ON %s.%s = mmm.%s ", {rel, rel, device_.key, device_.key});
  }

  std::string page(const Keys& apiKeys) const {
    const std::string& rel = device_.relation;
    return Fill("SELECT %s.%s, %s.companyId FROM %s{where} {paging}", {rel, device_.key, rel, rows(apiKeys)});
  }

  // Exact equality with bound values, or the dialect's containment fragments. Joined with `mmm`,
  // whose rows have a device id of their own, the columns are named with the relation table.
  Condition condition(const R& filter, const Keys& apiKeys, bool orFlag, bool exactFlag) const {
    std::string prefix = TableRepo<R>::Scoped(apiKeys) ? device_.relation + "." : "";
    if (!exactFlag) return t_.Likes(filter, orFlag, prefix);
    auto exact = dbIface::StructToExact(filter, prefix);
    return Where(exact.pairs, orFlag, TableRepo<R>::textArgs(exact.values));
  }

  DeviceTable device_;
  int64_t R::*deviceId_;
  TableRepo<R> t_;
  RowDecoder<E> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbModemCompany> NewModemCompany(const Environment& env, const Dialect& d) {
  return std::make_shared<DeviceCompany<dbIface::IDbModemCompany, DbModemCompanyInfo, DbModemCompanyExtInfo>>(
      env, d, ModemTable(d), "ModemId", &DbModemCompanyInfo::ModemId);
}

std::shared_ptr<dbIface::IDbStationCompany> NewStationCompany(const Environment& env, const Dialect& d) {
  return std::make_shared<
      DeviceCompany<dbIface::IDbStationCompany, DbStationCompanyInfo, DbStationCompanyExtInfo>>(
      env, d, StationTable(d), "StationId", &DbStationCompanyInfo::StationId);
}

}  // namespace dbHelper::tables
