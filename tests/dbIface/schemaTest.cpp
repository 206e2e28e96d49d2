// The schema as the records describe it: column definitions, foreign keys and delete-trigger
// bodies of every stored table, the rebuild texts, and both engines accepting and obeying them.
#include <functional>

#include "dbHelper/dbIface/sqlHelper.h"
#include "testDb.h"

using namespace dbIface;
using Texts = std::vector<std::string>;

namespace {

// These are the three lists of texts a record produces: column definitions for CREATE TABLE,
// FOREIGN KEY clauses, and delete-trigger bodies. Each list is compared element by element and in
// order.
struct Schema {
  Texts create, foreign, triggers;
};

// Builds the three lists from a value-initialized record, so the result depends only on the record
// type's field descriptions and never on field values.
template <class R>
Schema SchemaOf() {
  R empty{};
  return {StructToCreate(empty), StructToForeign(empty), StructToTrigger(empty)};
}

// One row of the table-driven test. It holds the record name used in failure traces, a callable
// that produces the schema, and the exact texts expected.
struct SchemaCase {
  const char* record;
  // Holding a SchemaOf instantiation in a std::function lets records of different types share one
  // vector.
  std::function<Schema()> produce;
  Schema expected;
};

// Written out from the table descriptions, byte for byte: every database is built from these.
const std::vector<SchemaCase>& SchemaCases() {
  // Built once, on the first call, as a function-local static and handed out by reference. The
  // comparison is exact, so clause order must match what the builders emit, including users' `NOT
  // NULL PRIMARY KEY DEFAULT ''` against `DEFAULT '' PRIMARY KEY` elsewhere. An empty list means
  // the record yields no clauses of that kind. The trigger fallbacks match the column defaults:
  // companies move contracts and users to 'default', and the companyId columns of those tables
  // default to 'default'.
  static const std::vector<SchemaCase> cases = {
      {"DbCompanyInfo",
       SchemaOf<DbCompanyInfo>,
       {{"companyId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY",
         "shortName VARCHAR(255) NOT NULL DEFAULT ''", "fullName VARCHAR(255) NOT NULL DEFAULT ''",
         "docAddress VARCHAR(255) NOT NULL DEFAULT ''", "factAddress VARCHAR(255) NOT NULL DEFAULT ''",
         "docPhone VARCHAR(100) NOT NULL DEFAULT ''", "factPhone VARCHAR(100) NOT NULL DEFAULT ''",
         "inn VARCHAR(100) NOT NULL DEFAULT ''", "kpp VARCHAR(100) NOT NULL DEFAULT ''",
         "operAcc VARCHAR(100) NOT NULL DEFAULT ''", "bic VARCHAR(100) NOT NULL DEFAULT ''",
         "corrAcc VARCHAR(100) NOT NULL DEFAULT ''", "bankName VARCHAR(100) NOT NULL DEFAULT ''",
         "ogrn VARCHAR(100) NOT NULL DEFAULT ''", "ceoName VARCHAR(255) NOT NULL DEFAULT ''",
         "timeZone VARCHAR(100) NOT NULL DEFAULT ''", "apiKey VARCHAR(255) NOT NULL DEFAULT '' UNIQUE",
         "isFactory BOOL NOT NULL DEFAULT FALSE"},
        {},
        {" UPDATE contracts SET CompanyId = 'default' WHERE CompanyId = OLD.companyId",
         " UPDATE users SET companyId = 'default' WHERE companyId = OLD.companyId"}}},
      {"DbUserInfo",
       SchemaOf<DbUserInfo>,
       {{"userId VARCHAR(100) NOT NULL PRIMARY KEY DEFAULT ''",
         "email VARCHAR(100) NOT NULL UNIQUE DEFAULT ''",
         "phone VARCHAR(100) NOT NULL UNIQUE DEFAULT ''",
         "password VARCHAR(255) NOT NULL DEFAULT ''",
         "firstName VARCHAR(100) NOT NULL DEFAULT ''",
         "middleName VARCHAR(100) NOT NULL DEFAULT ''",
         "lastName VARCHAR(100) NOT NULL DEFAULT ''",
         "location VARCHAR(100) NOT NULL DEFAULT ''",
         "language VARCHAR(100) NOT NULL DEFAULT ''",
         "sessionLimit BIGINT NOT NULL DEFAULT 100",
         "requestLimit BIGINT NOT NULL DEFAULT 100",
         "birthdayTS BIGINT NOT NULL DEFAULT 0",
         "codeTS BIGINT NOT NULL DEFAULT 0",
         "createTS BIGINT NOT NULL DEFAULT 0",
         "bannedToTS BIGINT NOT NULL DEFAULT 0",
         "lastTS BIGINT NOT NULL DEFAULT 0",
         "emailConfirm BOOL NOT NULL DEFAULT FALSE",
         "phoneConfirm BOOL NOT NULL DEFAULT FALSE",
         "emailCode VARCHAR(100) NOT NULL DEFAULT ''",
         "phoneCode VARCHAR(100) NOT NULL DEFAULT ''",
         "authMethod VARCHAR(100) NOT NULL DEFAULT ''",
         "companyId VARCHAR(100) NOT NULL DEFAULT 'default'"},
        {"FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE SET DEFAULT"},
        {" UPDATE contracts SET CreatorUserId = 'slaveAdmin' WHERE CreatorUserId = OLD.userId",
         " UPDATE contracts SET PartnerUserId = 'slaveAdmin' WHERE PartnerUserId = OLD.userId"}}},
      {"DbContractInfo",
       SchemaOf<DbContractInfo>,
       {{"contractId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY",
         "comment VARCHAR(1000) NOT NULL DEFAULT ''", "number VARCHAR(255) NOT NULL DEFAULT ''",
         "companyId VARCHAR(100) NOT NULL DEFAULT 'default'",
         "creatorUserId VARCHAR(100) NOT NULL DEFAULT 'slaveAdmin'",
         "partnerUserId VARCHAR(100) NOT NULL DEFAULT 'slaveAdmin'", "createTS BIGINT NOT NULL DEFAULT 0"},
        {"FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE SET DEFAULT",
         "FOREIGN KEY (creatorUserId) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE SET DEFAULT",
         "FOREIGN KEY (partnerUserId) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE SET DEFAULT"},
        {" UPDATE batches SET contractId = 'default' WHERE contractId = OLD.contractId"}}},
      {"DbBatchInfo",
       SchemaOf<DbBatchInfo>,
       {{"batchId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY",
         "contractId VARCHAR(100) NOT NULL DEFAULT 'default'", "comment VARCHAR(1000) NOT NULL DEFAULT ''",
         "description VARCHAR(255) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0",
         "document VARCHAR(255) NOT NULL DEFAULT ''", "sender VARCHAR(255) NOT NULL DEFAULT ''",
         "receiver VARCHAR(255) NOT NULL DEFAULT ''", "latitude REAL NOT NULL DEFAULT 0",
         "longitude REAL NOT NULL DEFAULT 0", "device BIGINT NOT NULL DEFAULT 0",
         "warehouse BIGINT NOT NULL DEFAULT 0"},
        {"FOREIGN KEY (contractId) REFERENCES contracts(contractId) ON UPDATE CASCADE ON DELETE SET DEFAULT"},
        {" UPDATE modems SET batchId = 'unknown' WHERE batchId = OLD.batchId",
         " UPDATE stations SET batchId = 'unknown' WHERE batchId = OLD.batchId"}}},
      {"DbStationInfo",
       SchemaOf<DbStationInfo>,
       {{"stationId BIGINT PRIMARY KEY", "batchId VARCHAR(100) NOT NULL DEFAULT 'unknown'",
         "comment VARCHAR(1000) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0",
         "accessMode VARCHAR(100) NOT NULL DEFAULT 'pinCodeSingle'", "accessCode BIGINT NOT NULL DEFAULT 0"},
        {"FOREIGN KEY (batchId) REFERENCES batches(batchId) ON UPDATE CASCADE ON DELETE SET DEFAULT"},
        {}}},
      {"DbModemInfo",
       SchemaOf<DbModemInfo>,
       {{"modemId BIGINT PRIMARY KEY", "batchId VARCHAR(100) NOT NULL DEFAULT 'unknown'",
         "comment VARCHAR(1000) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0",
         "accessMode VARCHAR(100) NOT NULL DEFAULT 'pinCodeSingle'", "accessCode BIGINT NOT NULL DEFAULT 0"},
        {"FOREIGN KEY (batchId) REFERENCES batches(batchId) ON UPDATE CASCADE ON DELETE SET DEFAULT"},
        {}}},
      {"DbClaimInfo",
       SchemaOf<DbClaimInfo>,
       {{"roleId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "userId VARCHAR(100) NOT NULL DEFAULT ''",
         "companyId VARCHAR(100) NOT NULL DEFAULT ''", "role VARCHAR(100) NOT NULL DEFAULT ''",
         "service VARCHAR(100) NOT NULL DEFAULT ''", "claim VARCHAR(100) NOT NULL DEFAULT ''",
         "options VARCHAR(100) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0"},
        {"FOREIGN KEY (userId) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE CASCADE",
         "FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
      {"DbSessionInfo",
       SchemaOf<DbSessionInfo>,
       {{"sessionId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "userId VARCHAR(100) NOT NULL DEFAULT ''",
         "rtHash VARCHAR(255) NOT NULL DEFAULT ''", "rtHashPrev VARCHAR(255) NOT NULL DEFAULT ''",
         "address VARCHAR(100) NOT NULL DEFAULT ''", "userAgent VARCHAR(255) NOT NULL DEFAULT ''",
         "authMethod VARCHAR(100) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0",
         "refreshTS BIGINT NOT NULL DEFAULT 0", "closed BOOL NOT NULL DEFAULT FALSE"},
        {"FOREIGN KEY (userId) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
      {"DbLogInfo",
       SchemaOf<DbLogInfo>,
       {{"logId VARCHAR(100) NOT NULL DEFAULT '' PRIMARY KEY", "userIdFrom VARCHAR(100) NOT NULL DEFAULT ''",
         "userIdTo VARCHAR(100) NOT NULL DEFAULT ''", "createTS BIGINT NOT NULL DEFAULT 0",
         "address VARCHAR(100) NOT NULL DEFAULT ''", "userAgent VARCHAR(255) NOT NULL DEFAULT ''",
         "action VARCHAR(100) NOT NULL DEFAULT ''", "status VARCHAR(100) NOT NULL DEFAULT ''",
         "data VARCHAR(1000) NOT NULL DEFAULT ''"},
        {"FOREIGN KEY (userIdFrom) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE CASCADE",
         "FOREIGN KEY (userIdTo) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
      {"DbImportLogInfo",
       SchemaOf<DbImportLogInfo>,
       {{"new VARCHAR(100) NOT NULL DEFAULT ''", "old VARCHAR(100) NOT NULL DEFAULT ''",
         "type VARCHAR(100) NOT NULL DEFAULT ''"},
        {},
        {}}},
      {"DbUserCompanyInfo",
       SchemaOf<DbUserCompanyInfo>,
       {{"userId VARCHAR(100) NOT NULL DEFAULT ''", "companyId VARCHAR(100) NOT NULL DEFAULT ''"},
        {"FOREIGN KEY (userId) REFERENCES users(userId) ON UPDATE CASCADE ON DELETE CASCADE",
         "FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
      {"DbModemCompanyInfo",
       SchemaOf<DbModemCompanyInfo>,
       {{"modemId BIGINT NOT NULL DEFAULT 0", "companyId VARCHAR(100) NOT NULL DEFAULT ''"},
        {"FOREIGN KEY (modemId) REFERENCES modems(modemId) ON UPDATE CASCADE ON DELETE CASCADE",
         "FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
      {"DbStationCompanyInfo",
       SchemaOf<DbStationCompanyInfo>,
       {{"stationId BIGINT NOT NULL DEFAULT 0", "companyId VARCHAR(100) NOT NULL DEFAULT ''"},
        {"FOREIGN KEY (stationId) REFERENCES stations(stationId) ON UPDATE CASCADE ON DELETE CASCADE",
         "FOREIGN KEY (companyId) REFERENCES companies(companyId) ON UPDATE CASCADE ON DELETE CASCADE"},
        {}}},
  };
  return cases;
}

// SCOPED_TRACE attaches the record name to any failure inside the loop. The three lists are
// checked separately, so one wrong list does not hide problems in the others.
TEST(Schema, EveryStoredRecordGivesItsColumnsForeignKeysAndTriggers) {
  for (const auto& c : SchemaCases()) {
    SCOPED_TRACE(c.record);
    Schema got = c.produce();
    EXPECT_EQ(got.create, c.expected.create);
    EXPECT_EQ(got.foreign, c.expected.foreign);
    EXPECT_EQ(got.triggers, c.expected.triggers);
  }
}

// These records produce empty lists. For DbUserSimpleInfo only the foreign-key list is checked.
TEST(Schema, RecordsWithoutColumnsGiveNoSchema) {
  EXPECT_TRUE(StructToCreate(DbContractExtInfo{}).empty());
  EXPECT_TRUE(StructToCreate(DbModemAccess{}).empty());
  EXPECT_TRUE(StructToForeign(DbUserSimpleInfo{}).empty());
}

}  // namespace

// A record whose delete rule mixes well-formed and malformed entries.
struct OddRuleRecord {
  std::string Id;
  std::string Untyped;
};
// Gives the builders this test-only record's field descriptions; StructToCreate, StructToForeign
// and StructToTrigger read this array of two entries.
template <>
struct dbIface::RecordTraits<OddRuleRecord> {
  // Per the test below, the Id rule splits on `;` into entries and each entry on `,` into parts.
  // `a,b` has two parts, `x,y,z` three, `p,q,r,s` four, the blank between `;;` none, and `m,n,o`
  // three, so only the two three-part entries become triggers.
  static inline const std::array<FieldDesc<OddRuleRecord>, 2> fields{{
      {"Id", "id", false, "id", "VARCHAR(10)", "", "a,b;x,y,z;p,q,r,s;;m,n,o", &OddRuleRecord::Id},
      // A rule without a column type is never a trigger.
      {"Untyped", "untyped", false, "untyped", "", "other(id)", "k,l,m", &OddRuleRecord::Untyped},
  }};
};

namespace {

// `x,y,z` becomes ` UPDATE x SET y = 'z' WHERE y = OLD.id`: table, column, then fallback value,
// with OLD taking the field's column name `id`. Entries keep rule order. The untyped field yields
// no column, no foreign key from `other(id)` and no trigger from `k,l,m`.
TEST(Schema, RuleEntriesWithOtherThanThreePartsAreSkipped) {
  EXPECT_EQ(StructToTrigger(OddRuleRecord{}),
            (Texts{" UPDATE x SET y = 'z' WHERE y = OLD.id", " UPDATE m SET n = 'o' WHERE n = OLD.id"}));
  // The column text is the column name followed by the type text exactly as given, with nothing
  // added.
  EXPECT_EQ(StructToCreate(OddRuleRecord{}), Texts{"id VARCHAR(10)"});
  EXPECT_TRUE(StructToForeign(OddRuleRecord{}).empty());
}

// Checks both rebuild scripts byte for byte. Each statement follows a newline and three tabs, and
// the creation text is inserted unchanged, index statements included.
TEST(Schema, RebuildTextsLayOutEveryStatementOnItsOwnLine) {
  const std::string creation =
      "CREATE TABLE IF NOT EXISTS users0(a, b); CREATE INDEX users0_a ON users0 (a); ";
  // SQLite turns foreign keys off for the whole swap and copies rows inside the transaction with
  // the old table aliased `t`. It commits, and only then drops the old table, renames the new one
  // and turns foreign keys back on.
  EXPECT_EQ(RecreateTable("users", "users0", creation, "'default'"),
            "\n\t\t\tPRAGMA foreign_keys = OFF;"
            "\n\t\t\tBEGIN TRANSACTION;"
            "\n\t\t\tDROP TABLE IF EXISTS users0;"
            "\n\t\t\tCREATE TABLE IF NOT EXISTS users0(a, b); CREATE INDEX users0_a ON users0 (a); "
            "\n\t\t\tINSERT INTO users0 SELECT t.* , 'default' FROM users t;"
            "\n\t\t\tCOMMIT;"
            "\n\t\t\tDROP TABLE users;"
            "\n\t\t\tALTER TABLE users0 RENAME TO users;"
            "\n\t\t\tPRAGMA foreign_keys = ON;");
  // MariaDB copies using the old table's own name instead of an alias. It turns FOREIGN_KEY_CHECKS
  // off only around the drop and rename, and both come before COMMIT.
  EXPECT_EQ(RecreateTableMysql("users", "users0", creation, "'default'"),
            "\n\t\t\tSTART TRANSACTION;"
            "\n\t\t\tDROP TABLE IF EXISTS users0;"
            "\n\t\t\tCREATE TABLE IF NOT EXISTS users0(a, b); CREATE INDEX users0_a ON users0 (a); "
            "\n\t\t\tINSERT INTO users0 SELECT users.* , 'default' FROM users;"
            "\n\t\t\tSET FOREIGN_KEY_CHECKS = 0;"
            "\n\t\t\tDROP TABLE users;"
            "\n\t\t\tALTER TABLE users0 RENAME TO users;"
            "\n\t\t\tSET FOREIGN_KEY_CHECKS = 1;"
            "\n\t\t\tCOMMIT;");
  // No extra values: two blanks stay between the columns and FROM.
  EXPECT_NE(RecreateTable("claims", "claims0", "", "").find("INSERT INTO claims0 SELECT t.*  FROM claims t;"),
            std::string::npos);
  EXPECT_NE(RecreateTableMysql("claims", "claims0", "", "").find("SELECT claims.*  FROM claims;"),
            std::string::npos);
}

// ---- The schema on the engines ----

struct Table {
  // One stored table as the engine tests need it: the name it is created under, the three schema
  // lists, and the column names in field order for comparing with the engine's catalog.
  std::string name;
  Texts create, foreign, triggers, columns;
};

// Like SchemaOf, but it also takes the names half of StructToNamesValues on an empty record as the
// expected column order.
template <class R>
Table TableOf(std::string name) {
  R empty{};
  return {std::move(name), StructToCreate(empty), StructToForeign(empty), StructToTrigger(empty),
          StructToNamesValues(empty).first};
}

// Every stored table in an order in which referenced tables come first.
std::vector<Table> AllTables(bool mysql) {
  // Companies come before users, users before contracts, contracts before batches, and batches
  // before devices, so each foreign key names a table that already exists; MariaDB refuses a
  // foreign key to a missing table. The three link tables are named in lower case on MariaDB and
  // camel case on SQLite, and these names feed the catalog queries below.
  return {TableOf<DbCompanyInfo>("companies"),
          TableOf<DbUserInfo>("users"),
          TableOf<DbContractInfo>("contracts"),
          TableOf<DbBatchInfo>("batches"),
          TableOf<DbStationInfo>("stations"),
          TableOf<DbModemInfo>("modems"),
          TableOf<DbClaimInfo>("claims"),
          TableOf<DbSessionInfo>("sessions"),
          TableOf<DbLogInfo>("logs"),
          TableOf<DbImportLogInfo>("importlog"),
          TableOf<DbUserCompanyInfo>(mysql ? "usercompany" : "userCompany"),
          TableOf<DbModemCompanyInfo>(mysql ? "modemcompany" : "modemCompany"),
          TableOf<DbStationCompanyInfo>(mysql ? "stationcompany" : "stationCompany")};
}

// Puts sep between parts but not before the first. For example, {"a","b"} with ", " gives "a, b",
// and an empty list gives "".
std::string Join(const Texts& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

// The creation text as the repositories put it together (without indexes).
std::string Creation(const Table& t, const std::string& name, bool mysql) {
  // Columns come first, then the foreign keys after a comma, added only when there are any, so a
  // table without keys gets no dangling comma.
  std::string sql = "CREATE TABLE IF NOT EXISTS " + name + "(" + Join(t.create, ", ");
  if (!t.foreign.empty()) sql += ", " + Join(t.foreign, ", ");
  sql += "); ";
  // Triggers are added only for MariaDB. Each is named after the table plus its index (companies
  // gives companies_0 and companies_1) and fires before each row delete. All statements travel in
  // one text, so the engine's Exec must accept several statements.
  if (mysql)
    for (size_t i = 0; i < t.triggers.size(); ++i)
      sql += "CREATE TRIGGER " + name + "_" + std::to_string(i) + " BEFORE DELETE ON " + name +
             " FOR EACH ROW " + t.triggers[i] + ";";
  return sql;
}

// Runs each test once per engine through DialectTest, which opens a fresh database in SetUp and
// owns `db`.
class SchemaOnEngine : public dbIfaceTest::DialectTest {
 protected:
  // Creates every table in AllTables order and reports a failing statement with its table name.
  void CreateAll() {
    for (const auto& t : AllTables(Mysql()))
      ASSERT_EQ(db->Exec(Creation(t, t.name, Mysql())), std::nullopt) << t.name;
  }
  // Runs one or more statements and fails with the statement text if the engine reports an error.
  void Put(const std::string& sql) { ASSERT_EQ(db->Exec(sql), std::nullopt) << sql; }
  // Returns the only value of a one-row query. Any other row count comes back as text such as `<0
  // rows>`, so the caller's comparison fails readably instead of indexing an empty vector.
  std::string One(const std::string& sql) {
    auto [texts, err] = db->Texts(sql);
    EXPECT_EQ(err, std::nullopt) << sql;
    return texts.size() == 1 ? texts[0] : "<" + std::to_string(texts.size()) + " rows>";
  }
};

TEST_P(SchemaOnEngine, EveryTableIsCreatedWithItsColumnsInFieldOrder) {
  CreateAll();
  for (const auto& t : AllTables(Mysql())) {
    auto [columns, err] =
        Mysql() ? db->Texts(
                      "SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() "
                      "AND table_name = '" +
                      t.name + "' ORDER BY ordinal_position")
                : db->Texts("SELECT name FROM pragma_table_info('" + t.name + "') ORDER BY cid");
    ASSERT_EQ(err, std::nullopt);
    EXPECT_EQ(columns, t.columns) << t.name;
  }
}

// The delete rules: a deleted company leaves its contracts and users with `default`, a deleted
// user leaves contracts with `slaveAdmin`, a deleted batch leaves devices with `unknown`. MySQL
// gets there through the triggers, SQLite through ON DELETE SET DEFAULT.
TEST_P(SchemaOnEngine, DeletingReferencedRowsFallsBackToTheBuiltInRows) {
  CreateAll();
  // The built-in rows (company `default`, user `slaveAdmin`, contract `default`, batch `unknown`)
  // go in first because every fallback points at them and the foreign keys need them to exist.
  // apiKey, email and phone are UNIQUE, hence the distinct k0/k1, e0/e1 and p0/p1.
  Put("INSERT INTO companies (companyId, apiKey) VALUES ('default', 'k0'), ('c1', 'k1')");
  Put("INSERT INTO users (userId, email, phone, companyId) VALUES ('slaveAdmin', 'e0', 'p0', 'default'), "
      "('u1', 'e1', 'p1', 'c1')");
  Put("INSERT INTO contracts (contractId, companyId, creatorUserId, partnerUserId) VALUES "
      "('default', 'default', 'slaveAdmin', 'slaveAdmin'), ('k1', 'c1', 'u1', 'u1')");
  Put("INSERT INTO batches (batchId, contractId) VALUES ('unknown', 'default'), ('b1', 'k1')");
  Put("INSERT INTO modems (modemId, batchId) VALUES (7, 'b1')");
  Put("INSERT INTO stations (stationId, batchId) VALUES (8, 'b1')");

  // Each delete builds on the one before. After c1 goes, u1 and k1 belong to `default`, so
  // deleting u1 next touches only the user columns of k1.
  Put("DELETE FROM companies WHERE companyId = 'c1'");
  EXPECT_EQ(One("SELECT companyId FROM users WHERE userId = 'u1'"), "default");
  EXPECT_EQ(One("SELECT companyId FROM contracts WHERE contractId = 'k1'"), "default");

  Put("DELETE FROM users WHERE userId = 'u1'");
  EXPECT_EQ(One("SELECT creatorUserId FROM contracts WHERE contractId = 'k1'"), "slaveAdmin");
  EXPECT_EQ(One("SELECT partnerUserId FROM contracts WHERE contractId = 'k1'"), "slaveAdmin");

  Put("DELETE FROM contracts WHERE contractId = 'k1'");
  EXPECT_EQ(One("SELECT contractId FROM batches WHERE batchId = 'b1'"), "default");

  // Both device tables are checked because the batch rule names modems and stations as separate
  // entries.
  Put("DELETE FROM batches WHERE batchId = 'b1'");
  EXPECT_EQ(One("SELECT batchId FROM modems WHERE modemId = 7"), "unknown");
  EXPECT_EQ(One("SELECT batchId FROM stations WHERE stationId = 8"), "unknown");
}

// A users table of the shape before companyId existed is rebuilt with 'default' in the new column.
TEST_P(SchemaOnEngine, RebuildTextCopiesRowsAndAppendsTheExtraValues) {
  // tables[1] is users in AllTables order. Companies is created first because the rebuilt users
  // table references it, and the copied 'default' must match an existing company.
  const auto tables = AllTables(Mysql());
  const Table& users = tables[1];
  Put(Creation(tables[0], "companies", Mysql()));
  Put("INSERT INTO companies (companyId, apiKey) VALUES ('default', 'k0')");
  // The old shape drops the last column, companyId, and its foreign key. The copied `t.*` then
  // lines up with all but the final column of the new table, and the extra value fills that
  // column.
  Table old = users;
  old.create.pop_back();  // no companyId
  old.foreign.clear();
  Put(Creation(old, "users", Mysql()));
  Put("INSERT INTO users (userId, email, phone, firstName) VALUES ('u1', 'e1', 'p1', 'ann')");

  // The new shape is created under users0 and swapped in as users. On MariaDB this creation text
  // also carries the users0_0 and users0_1 triggers.
  const std::string creation = Creation(users, "users0", Mysql());
  Put(Mysql() ? RecreateTableMysql("users", "users0", creation, "'default'")
              : RecreateTable("users", "users0", creation, "'default'"));
  // After the rebuild, the old data must survive, the new column must hold the extra value, and
  // exactly one row must remain.
  EXPECT_EQ(One("SELECT firstName FROM users WHERE userId = 'u1'"), "ann");
  EXPECT_EQ(One("SELECT companyId FROM users WHERE userId = 'u1'"), "default");
  EXPECT_EQ(One("SELECT count(*) FROM users"), "1");
}

// Instantiates every SchemaOnEngine test for sqlite and mariadb; the parameter text becomes the
// test name suffix.
DBIFACE_ON_BOTH_ENGINES(SchemaOnEngine);

}  // namespace
