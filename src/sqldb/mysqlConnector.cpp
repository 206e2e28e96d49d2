// Opens "mysql" connections from a parsed data-source name.
#include <chrono>

#include "sqldb/dsn.h"
#include "sqldb/mysqlConnection.h"

namespace sqldb {

namespace {

// Connector/C takes whole seconds; a shorter positive duration still means "a timeout".
unsigned Seconds(std::chrono::nanoseconds d) {
  // Rounds up to whole seconds, so 1.2s becomes 2 and 500ms becomes 1; zero or a negative duration
  // gives 0, which SetTimeout takes as leaving the option unset.
  auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return s <= 0 ? 0 : static_cast<unsigned>(s);
}

class MysqlConnector : public Connector {
 public:
  explicit MysqlConnector(MysqlConfig cfg) : cfg_(std::move(cfg)) {}

  std::pair<std::unique_ptr<Connection>, Error> Connect() override {
    // Connect can run on whichever thread calls the pool's Get, so the thread is set up before the
    // first library call on it.
    EnsureMysqlThread();
    UniqueMysql h(mysql_init(nullptr));
    if (!h) return {nullptr, std::string("mysql: out of memory")};
    mysql_options(h.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    my_bool reconnect = 0;  // a silent reconnect would lose session state and transactions
    mysql_options(h.get(), MYSQL_OPT_RECONNECT, &reconnect);
    SetTimeout(h.get(), MYSQL_OPT_CONNECT_TIMEOUT, cfg_.timeout);
    SetTimeout(h.get(), MYSQL_OPT_READ_TIMEOUT, cfg_.readTimeout);
    SetTimeout(h.get(), MYSQL_OPT_WRITE_TIMEOUT, cfg_.writeTimeout);
    // Any net other than "tcp" connects through the socket path, and host and port are then
    // ignored.
    bool tcp = cfg_.net == "tcp";
    unsigned protocol = tcp ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
    mysql_options(h.get(), MYSQL_OPT_PROTOCOL, &protocol);

    // Multi-results are always on, so one text may answer with several results, which the
    // mysql_next_result loops of the text protocol read to the end.
    unsigned long flags = CLIENT_MULTI_RESULTS;
    if (cfg_.multiStatements) flags |= CLIENT_MULTI_STATEMENTS;
    if (cfg_.clientFoundRows) flags |= CLIENT_FOUND_ROWS;
    // An empty dbName passes null, so no default database is selected.
    if (!mysql_real_connect(h.get(), tcp ? cfg_.host.c_str() : nullptr, cfg_.user.c_str(),
                            cfg_.password.c_str(), cfg_.dbName.empty() ? nullptr : cfg_.dbName.c_str(),
                            tcp ? cfg_.port : 0, tcp ? nullptr : cfg_.socket.c_str(), flags)) {
      // The error is read from the handle before the return destroys it, and UniqueMysql then
      // closes the handle.
      return {nullptr, MysqlErrorText(mysql_errno(h.get()), mysql_sqlstate(h.get()), mysql_error(h.get()))};
    }
    return {std::make_unique<MysqlConnection>(std::move(h)), std::nullopt};
  }

 private:
  // A zero result sets nothing, keeping the library's default for that timeout.
  static void SetTimeout(MYSQL* h, mysql_option option, std::chrono::nanoseconds d) {
    unsigned seconds = Seconds(d);
    if (seconds > 0) mysql_options(h, option, &seconds);
  }

  MysqlConfig cfg_;
};

}  // namespace

// A bad data-source name fails here; no server is contacted until Connect.
std::pair<std::unique_ptr<Connector>, Error> NewMysqlConnector(std::string_view dsn) {
  auto [cfg, err] = ParseMysqlDsn(dsn);
  if (err) return {nullptr, err};
  return {std::make_unique<MysqlConnector>(std::move(cfg)), std::nullopt};
}

}  // namespace sqldb
