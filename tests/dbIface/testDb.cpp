/*
 * Implements the two TestDb connections that the dbIface tests run against. SqliteDb opens a
 * SQLite file in its own temporary directory, and MysqlDb works on a private MariaDB database that
 * it drops when destroyed. Exec accepts several statements. Texts and Count accept exactly one
 * statement and read column 0 of each row as text, and Count also parses a single row as an
 * integer. Insert passes every value as text. OpenSqlite and OpenMysql are the factories;
 * OpenMysql reads its server from AUTH_TEST_MYSQL_DSN through ParseDsn and returns null with a
 * reason when it cannot connect or set up the database.
 */
#include "testDb.h"

#include <mysql.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace dbIfaceTest {
namespace {

class SqliteDb : public TestDb {
 public:
  SqliteDb() {
    // Counter shared by all instances in the process. Together with the process id it gives each
    // instance its own directory, e.g. dbIface-4242-0, then dbIface-4242-1.
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("dbIface-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    sqlite3_open((dir_ / "test.db").c_str(), &db_);
    // SQLite enforces foreign keys only when the connection turns them on, and the delete-rule
    // tests depend on that. Setting synchronous off skips waiting for disk writes.
    Exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = OFF;");
  }
  // The error_code overload of remove_all keeps a failed cleanup from throwing out of the
  // destructor.
  ~SqliteDb() override {
    sqlite3_close(db_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const char* Name() const override { return "sqlite"; }

  Error Exec(const std::string& sql) override {
    char* msg = nullptr;
    // sqlite3_exec runs each statement in turn and stops at the first error. SQLite allocates that
    // error's message, which must be released with sqlite3_free.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return std::nullopt;
    std::string err = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    return err;
  }

  Error Insert(const std::string& table, const std::vector<std::string>& columns,
               const std::vector<std::string>& values) override {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    // Builds one ? per column, e.g. columns {a, b} give `INSERT INTO t (a, b) VALUES (?, ?)`.
    for (size_t i = 0; i < columns.size(); ++i) {
      sql += (i ? ", " : "") + columns[i];
      marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(st, int(i + 1), values[i].data(), int(values[i].size()), SQLITE_TRANSIENT);
    Error err;
    // An INSERT finishes in one step with SQLITE_DONE. A constraint failure shows up here, and its
    // message is read before finalizing.
    if (sqlite3_step(st) != SQLITE_DONE) err = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return err;
  }

  std::pair<int64_t, Error> Count(const std::string& sql) override {
    auto [texts, err] = Query(sql);
    if (err) return {0, err};
    if (texts.size() != 1) return {0, "expected one row"};
    return {std::stoll(texts[0]), std::nullopt};
  }
  std::pair<std::vector<std::string>, Error> Texts(const std::string& sql) override { return Query(sql); }

 private:
  // The whole text must be one statement: anything after it but blanks is an error.
  std::pair<std::vector<std::string>, Error> Query(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // The tail pointer marks where the first statement ends. Only blanks, tabs, newlines and
    // semicolons may follow, so `SELECT 1; SELECT 2` is rejected instead of silently reading the
    // first statement.
    if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &st, &tail) != SQLITE_OK)
      return {{}, std::string(sqlite3_errmsg(db_))};
    std::string rest(tail, sql.data() + sql.size());
    if (rest.find_first_not_of(" \t\n;") != std::string::npos) {
      sqlite3_finalize(st);
      return {{}, "more than one statement: " + rest};
    }
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // A NULL in column 0 comes back as an empty string.
      out.emplace_back(text ? text : "");
    }
    Error err;
    // The loop stops at the first non-row code; anything but SQLITE_DONE means the query failed
    // part way.
    if (rc != SQLITE_DONE) err = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return {out, err};
  }

  std::filesystem::path dir_;
  sqlite3* db_ = nullptr;
};

class MysqlDb : public TestDb {
 public:
  MysqlDb(MYSQL* conn, std::string name) : conn_(conn), name_(std::move(name)) {}
  ~MysqlDb() override {
    Exec("DROP DATABASE IF EXISTS " + name_);
    mysql_close(conn_);
  }
  const char* Name() const override { return "mariadb"; }

  // Several statements are allowed here only; queries run with the option off.
  Error Exec(const std::string& sql) override {
    // Multi-statement mode is switched on only for this call and turned off again afterwards.
    mysql_set_server_option(conn_, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    Error err;
    if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) {
      err = mysql_error(conn_);
    } else {
      int more;
      // Every result of a multi-statement text must be fetched and freed before the connection
      // accepts another query. mysql_next_result gives 0 while more results follow, -1 when done,
      // and a positive value when a later statement failed.
      do {
        if (MYSQL_RES* res = mysql_store_result(conn_)) mysql_free_result(res);
        more = mysql_next_result(conn_);
      } while (more == 0);
      if (more > 0) err = mysql_error(conn_);
    }
    mysql_set_server_option(conn_, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    return err;
  }

  Error Insert(const std::string& table, const std::vector<std::string>& columns,
               const std::vector<std::string>& values) override {
    std::string sql = "INSERT INTO " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    sql += ") VALUES (";
    for (size_t i = 0; i < values.size(); ++i) {
      // mysql_real_escape_string needs room for twice the input plus a terminator. The buffer is
      // then cut to the returned length, so a'b becomes a\'b before being quoted.
      std::string escaped(values[i].size() * 2 + 1, '\0');
      escaped.resize(mysql_real_escape_string(conn_, escaped.data(), values[i].data(), values[i].size()));
      sql += (i ? ", '" : "'") + escaped + "'";
    }
    return Exec(sql + ")");
  }

  std::pair<int64_t, Error> Count(const std::string& sql) override {
    auto [texts, err] = Texts(sql);
    if (err) return {0, err};
    if (texts.size() != 1) return {0, "expected one row"};
    return {std::stoll(texts[0]), std::nullopt};
  }

  // The connection has no multi-statement option, so a second statement is a syntax error.
  std::pair<std::vector<std::string>, Error> Texts(const std::string& sql) override {
    if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) return {{}, std::string(mysql_error(conn_))};
    MYSQL_RES* res = mysql_store_result(conn_);
    // Statements without a result set, such as INSERT, give no MYSQL_RES and are reported as
    // errors.
    if (!res) return {{}, std::string("no result: ") + mysql_error(conn_)};
    std::vector<std::string> out;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      unsigned long* len = mysql_fetch_lengths(res);
      // The length array keeps values with embedded zero bytes whole; a NULL becomes an empty
      // string.
      out.emplace_back(row[0] ? std::string(row[0], len[0]) : "");
    }
    mysql_free_result(res);
    if (mysql_more_results(conn_)) return {{}, "more than one result"};
    return {out, std::nullopt};
  }

  MYSQL* conn_;
  std::string name_;
};

// user:password@tcp(host:port)/... or user:password@unix(/socket)/...
struct Dsn {
  std::string user, password, host, socket;
  unsigned port = 0;
};
std::optional<Dsn> ParseDsn(const std::string& text) {
  Dsn d;
  // Takes the last @ before the first opening parenthesis, so a password containing @ stays in the
  // credentials. For example, `u:p@w@tcp(h:3307)/d` gives user u, password p@w, host h and port
  // 3307.
  size_t at = text.rfind('@', text.find('('));
  if (at == std::string::npos) return std::nullopt;
  std::string cred = text.substr(0, at);
  size_t colon = cred.find(':');
  d.user = cred.substr(0, colon);
  if (colon != std::string::npos) d.password = cred.substr(colon + 1);
  // Anything after the closing parenthesis, such as a database name, is ignored.
  size_t open = text.find('(', at), close = text.find(')', at);
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  std::string proto = text.substr(at + 1, open - at - 1), addr = text.substr(open + 1, close - open - 1);
  if (proto == "unix") {
    d.socket = addr;
  } else {
    size_t c = addr.rfind(':');
    d.host = addr.substr(0, c);
    // Without a colon the whole address is the host and the port is 3306.
    d.port = c == std::string::npos ? 3306 : unsigned(std::stoul(addr.substr(c + 1)));
  }
  return d;
}

}  // namespace

std::unique_ptr<TestDb> OpenSqlite() {
  return std::make_unique<SqliteDb>();
}

std::unique_ptr<TestDb> OpenMysql(std::string& why) {
  const char* env = std::getenv("AUTH_TEST_MYSQL_DSN");
  if (!env || !*env) {
    why = "AUTH_TEST_MYSQL_DSN is not set";
    return nullptr;
  }
  auto dsn = ParseDsn(env);
  if (!dsn) {
    why = std::string("cannot read AUTH_TEST_MYSQL_DSN: ") + env;
    return nullptr;
  }
  MYSQL* conn = mysql_init(nullptr);
  mysql_options(conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // With a socket, the host is passed as null and the socket path is used; otherwise the host and
  // port are used.
  if (!mysql_real_connect(conn, dsn->socket.empty() ? dsn->host.c_str() : nullptr, dsn->user.c_str(),
                          dsn->password.c_str(), nullptr, dsn->port,
                          dsn->socket.empty() ? nullptr : dsn->socket.c_str(), 0)) {
    why = std::string("cannot connect to the test server: ") + mysql_error(conn);
    mysql_close(conn);
    return nullptr;
  }
  std::string name =
      "dbiface_" + std::to_string(getpid()) + "_" + std::to_string(std::random_device{}() % 100000);
  auto db = std::make_unique<MysqlDb>(conn, name);
  // The database is created and selected through the new object. On failure, returning null
  // destroys that object, which drops the database and closes the connection.
  if (auto err = db->Exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
      err || (err = db->Exec("USE " + name))) {
    why = *err;
    return nullptr;
  }
  return db;
}

}  // namespace dbIfaceTest
