// Logs: the recorded actions of users, each naming who acted and upon whom; a row goes away with
// either user. The free-text `data` column is the one left without an index.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbLogExtInfo;
using dbIface::DbLogInfo;

class Logs final : public dbIface::IDbLogs {
 public:
  Logs(const Environment& env, const Dialect& d)
      : t_(env, d, {.table = "logs", .key = "logId", .noIndex = {"data"}, .rebuilds = false}),
        extDecoder_(RowDecoder<DbLogExtInfo>::Named(
            {"LogId", "UserIdFrom", "UserIdTo", "CreateTS", "Address", "UserAgent", "Action", "Status",
             "Data", "EmailTo", "PhoneTo", "FirstNameTo", "MiddleNameTo", "LastNameTo", "EmailFrom",
             "PhoneFrom", "FirstNameFrom", "MiddleNameFrom", "LastNameFrom"})) {}

  Error Clean(const DbLogInfo& filter) override { return t_.Clean(filter); }

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const DbLogInfo& filter, bool orFlag) override {
    auto [count, err] = t_.CountLike(filter, std::nullopt, orFlag);
    return {count, t_.D().logCountsReportErrors ? err : std::nullopt};
  }

  // A caller's id and time are kept; the record shows what was stored even when the insert fails.
  Error Create(DbLogInfo& log) override {
    if (log.LogId.empty()) log.LogId = NewUuid();
    if (log.CreateTS == 0) log.CreateTS = NowTS();
    return t_.Insert(log);
  }

  Error DeleteById(const std::string& logId) override { return t_.DeleteById(logId, true); }

  std::pair<std::vector<DbLogInfo>, Error> GetLike(const DbLogInfo& filter, const std::string& order,
                                                   int64_t offset, int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, std::nullopt, order, offset, limit, orFlag);
  }

  // Both users' contacts as stored: no placeholder rule here.
  std::pair<std::vector<DbLogExtInfo>, Error> GetLikeExt(const DbLogInfo& filter, const std::string& order,
                                                         int64_t offset, int64_t limit,
                                                         bool orFlag) override {
    return t_.GetLikeJoined<DbLogExtInfo>(
        "SELECT l.logId, l.userIdFrom, l.userIdTo, l.createTS, l.address, l.userAgent, l.action, l.status, "
        "l.data, uTo.email, uTo.phone, uTo.firstName, uTo.middleName, uTo.lastName, uFrom.email, "
        "uFrom.phone, "
        "uFrom.firstName, uFrom.middleName, uFrom.lastName "
        "FROM (SELECT * FROM {from} {where} {order} {paging}) l "
        "LEFT JOIN users uTo ON uTo.userId = l.userIdTo LEFT JOIN users uFrom ON uFrom.userId = l.userIdFrom",
        "l", extDecoder_, filter, std::nullopt, order, offset, limit, orFlag);
  }

  // A CreateTS of 0 leaves the stored creation time alone; empty texts are never written.
  Error Update(DbLogInfo& log) override {
    if (log.LogId.empty()) return "id is empty";
    if (log.CreateTS == 0) log.CreateTS = dbIface::UnsetInt;
    return t_.UpdateSets(log, log.LogId);
  }

  Error UpdateScheme(int64_t) override { return std::nullopt; }

 private:
  TableRepo<DbLogInfo> t_;
  RowDecoder<DbLogExtInfo> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbLogs> NewLogs(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Logs>(env, dialect);
}

}  // namespace dbHelper::tables
