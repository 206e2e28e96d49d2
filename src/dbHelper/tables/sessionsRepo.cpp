// Sessions: one row per login session of a user, with the hash of its current refresh token and
// of the token that one replaced. Check tells a presented hash apart; Update rotates it.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbSessionExtInfo;
using dbIface::DbSessionInfo;
using Sessions_ = std::pair<std::vector<DbSessionInfo>, Error>;

class Sessions final : public dbIface::IDbSessions {
 public:
  Sessions(const Environment& env, const Dialect& d)
      : t_(env, d, {.table = "sessions", .key = "sessionId", .unique = "UNIQUE(userId, rtHash)"}),
        extDecoder_(RowDecoder<DbSessionExtInfo>::Named(
            {"SessionId", "UserId", "RtHash", "RtHashPrev", "Address", "UserAgent", "AuthMethod", "CreateTS",
             "RefreshTS", "Closed", "Email", "Phone", "FirstName", "MiddleName", "LastName"})) {}

  // The hash is current when exactly one session holds it; previous when no session holds it as
  // current and exactly one rotated away from it (a second rotation forgets it).
  std::pair<Error, int64_t> Check(const DbSessionInfo& session) override {
    auto [found, err] = by("rtHash", session.RtHash);
    if (err) return {err, 0};
    if (found.size() == 1) {
      if (found[0].Closed.value_or(false)) return {"failed check: session closed", 0};
      return {std::nullopt, 0};
    }
    auto [previous, prevErr] = by("rtHashPrev", session.RtHash);
    if (prevErr) return {prevErr, 0};
    found.insert(found.end(), previous.begin(), previous.end());
    if (found.size() == 1) return {"failed check: previous refresh token", found[0].RefreshTS};
    return {"failed check: old or non-existent refresh token", 0};
  }

  Error Clean(const DbSessionInfo& filter) override { return t_.Clean(filter); }

  void Close() override { t_.Close(); }

  Error CloseSession(const DbSessionInfo& session) override {
    const auto& d = t_.D();
    auto close = [&](const std::string& condition, const std::string& value) {
      return t_.Db().Exec("UPDATE sessions SET closed = TRUE WHERE " + condition, {value}).second;
    };
    // The SQLite text by session id names its only parameter $2; it still takes the first value.
    if (!session.SessionId.empty())
      return close(d.mysql ? "sessionId = ?" : "sessionId = $2", session.SessionId);
    if (!session.UserId.empty()) return close("userId = " + d.Ph(1), session.UserId);
    if (!session.RtHash.empty()) return close("rtHash = " + d.Ph(1), session.RtHash);
    return "too few arguments";
  }

  std::pair<int64_t, Error> CountLike(const DbSessionInfo& filter, bool orFlag) override {
    return {t_.CountLike(filter, std::nullopt, orFlag).first, std::nullopt};
  }

  Error Create(DbSessionInfo& session) override {
    session.SessionId = NewUuid();
    session.CreateTS = session.RefreshTS = NowTS();
    return t_.Insert(session);
  }

  // The only search that stops at a row it cannot decode, returning the rows before it.
  Sessions_ GetLike(const DbSessionInfo& filter, const std::string& order, int64_t offset, int64_t limit,
                    bool orFlag) override {
    return t_.List(t_.Likes(filter, orFlag), std::nullopt, t_.Order(order), offset, limit,
                   OnDecodeError::StopBefore);
  }

  std::pair<std::vector<DbSessionExtInfo>, Error> GetLikeExt(const DbSessionInfo& filter,
                                                             const std::string& order, int64_t offset,
                                                             int64_t limit, bool orFlag) override {
    auto result = t_.GetLikeJoined<DbSessionExtInfo>(
        "SELECT s.sessionId, s.userId, s.rtHash, s.rtHashPrev, s.address, s.userAgent, s.authMethod, "
        "s.createTS, s.refreshTS, s.closed, u.email, u.phone, u.firstName, u.middleName, u.lastName "
        "FROM (SELECT * FROM {from} {where} {order} {paging}) s LEFT JOIN users u ON u.userId = s.userId",
        "s", extDecoder_, filter, std::nullopt, order, offset, limit, orFlag);
    for (auto& s : result.first) ClearPlaceholders(s.UserId, s.Email, s.Phone);
    return result;
  }

  // Two statements outside a transaction: the session's refresh time and previous hash first,
  // then its current hash. A previous hash that no session holds changes nothing.
  Error Update(const DbSessionInfo& session, const std::string& prevHash) override {
    const auto& d = t_.D();
    Error err = t_.Db()
                    .Exec("UPDATE sessions SET refreshTS = " + d.Ph(1) + ", rtHashPrev = " + d.Ph(2) +
                              " WHERE rtHash = " + d.Ph(3),
                          {NowTS(), prevHash, prevHash})
                    .second;
    if (err) return err;
    return t_.Db()
        .Exec("UPDATE sessions SET rtHash = " + d.Ph(1) + " WHERE rtHash = " + d.Ph(2),
              {session.RtHash, prevHash})
        .second;
  }

  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  // Every session whose `column` holds the hash; a row that does not decode ends with its error.
  Sessions_ by(const std::string& column, const std::string& hash) const {
    return SelectAll<DbSessionInfo>(t_.Db(), "SELECT * FROM sessions WHERE " + column + " = " + t_.D().Ph(1),
                                    {hash}, RowDecoder<DbSessionInfo>::Stored(), OnDecodeError::Stop);
  }

  TableRepo<DbSessionInfo> t_;
  RowDecoder<DbSessionExtInfo> extDecoder_;
};

}  // namespace

std::shared_ptr<dbIface::IDbSessions> NewSessions(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Sessions>(env, dialect);
}

}  // namespace dbHelper::tables
