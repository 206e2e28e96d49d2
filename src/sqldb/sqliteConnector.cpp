// Opens "sqlite3" connections: every connection of a pool gets the data source's settings.
#include "sqldb/dsn.h"
#include "sqldb/sqliteConnection.h"

namespace sqldb {

namespace {

class SqliteConnector : public Connector {
 public:
  explicit SqliteConnector(SqliteConfig cfg) : cfg_(std::move(cfg)) {}

  std::pair<std::unique_ptr<Connection>, Error> Connect() override {
    sqlite3* raw = nullptr;
    // The database file is created if it is absent; NOMUTEX leaves out SQLite's per-connection
    // locking.
    int rc = sqlite3_open_v2(cfg_.path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    UniqueSqlite db(raw);
    // sqlite3_open_v2 leaves the handle null only when it cannot allocate one; on other failures
    // the handle is set and is closed by UniqueSqlite when this returns.
    if (!db) return {nullptr, std::string("sqlite3: out of memory")};
    if (rc != SQLITE_OK) return {nullptr, std::string(sqlite3_errmsg(db.get()))};
    // A locked database makes statements wait up to this many milliseconds before failing busy.
    sqlite3_busy_timeout(db.get(), cfg_.busyTimeoutMs);
    // Unless the data source set it, foreign_keys keeps SQLite's default; once set, it is applied
    // either way on every new connection.
    if (cfg_.foreignKeysSet) {
      const char* pragma = cfg_.foreignKeys ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF";
      if (sqlite3_exec(db.get(), pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return {nullptr, std::string(sqlite3_errmsg(db.get()))};
      }
    }
    return {std::make_unique<SqliteConnection>(std::move(db)), std::nullopt};
  }

 private:
  SqliteConfig cfg_;
};

}  // namespace

// A malformed data source fails here, before any file is opened.
std::pair<std::unique_ptr<Connector>, Error> NewSqliteConnector(std::string_view dsn) {
  auto [cfg, err] = ParseSqliteDsn(dsn);
  if (err) return {nullptr, err};
  return {std::make_unique<SqliteConnector>(std::move(cfg)), std::nullopt};
}

}  // namespace sqldb
