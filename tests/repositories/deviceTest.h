// The fixture of the device suites: companies root (`default`), acme and beta, each owning one
// contract and one batch (root owns `default` and `unknown`), and the device and relation
// repositories of the dialect under test.
#pragma once

#include <algorithm>

#include "repoTest.h"

namespace repotest {

using List = std::vector<std::string>;
using Ids = std::vector<int64_t>;

// Every device suite builds on it. SetUp stores a chain of companies, a user, contracts and
// batches, each step referring to the one before, so devices can be placed in owned batches.
class DeviceTest : public RepoTest {
 protected:
  void SetUp() override {
    RepoTest::SetUp();
    // A skipped dialect returns before any repository is made, leaving the pointers empty.
    if (IsSkipped()) return;
    auto companies = Companies();
    auto users = Users();
    auto contracts = Mysql() ? dbMysql::NewDbMysqlContract(Env()) : dbSqlite::NewDbSqliteContract(Env());
    batches_ = Mysql() ? dbMysql::NewDbMysqlBatch(Env()) : dbSqlite::NewDbSqliteBatch(Env());
    modems_ = Mysql() ? dbMysql::NewDbMysqlModem(Env()) : dbSqlite::NewDbSqliteModem(Env());
    stations_ = Mysql() ? dbMysql::NewDbMysqlStation(Env()) : dbSqlite::NewDbSqliteStation(Env());
    modemCompany_ =
        Mysql() ? dbMysql::NewDbMysqlModemCompany(Env()) : dbSqlite::NewDbSqliteModemCompany(Env());
    stationCompany_ =
        Mysql() ? dbMysql::NewDbMysqlStationCompany(Env()) : dbSqlite::NewDbSqliteStationCompany(Env());
    // Each company has an API key, and the scope tests reach devices through these keys.
    for (auto c :
         {DbCompanyInfo{
              .CompanyId = "default", .ShortName = "Root", .FullName = "Root Inc", .ApiKey = "key-root"},
          DbCompanyInfo{
              .CompanyId = "acme", .ShortName = "Acme", .FullName = "Acme Ltd", .ApiKey = "key-acme"},
          DbCompanyInfo{
              .CompanyId = "beta", .ShortName = "Beta", .FullName = "Beta Ltd", .ApiKey = "key-beta"}})
      ASSERT_FALSE(companies->Create(c));
    DbUserInfo admin{.UserId = "slaveAdmin"};
    // The same user is creator and partner of every contract below.
    ASSERT_FALSE(users->Copy(admin));
    for (auto [id, company] : {std::pair{"default", "default"}, {"k-acme", "acme"}, {"k-beta", "beta"}}) {
      DbContractInfo k{.ContractId = id,
                       .Comment = std::string("about ") + id,
                       .Number = std::string("N-") + company,
                       .CompanyId = company,
                       .CreatorUserId = "slaveAdmin",
                       .PartnerUserId = "slaveAdmin"};
      ASSERT_FALSE(contracts->Create(k));
    }
    // "unknown" belongs to root's contract; it is also the batch Create gives a modem stored
    // without one.
    for (auto [id, contract] :
         {std::pair{"unknown", "default"}, {"b-acme", "k-acme"}, {"b-beta", "k-beta"}}) {
      DbBatchInfo b{
          .BatchId = id, .ContractId = contract, .Comment = std::string("batch ") + id, .Description = "d"};
      ASSERT_FALSE(batches_->Create(b));
    }
  }

  // CreateTS is 1000 + id (modem 7 → 1007) and the comment is "modem <id>", so a containment
  // search on "modem" matches every modem made here.
  static DbModemInfo Modem(int64_t id, const std::string& batch, const std::string& mode = "pinCodeSingle",
                           int64_t code = 0) {
    return {.ModemId = id,
            .BatchId = batch,
            .Comment = "modem " + std::to_string(id),
            .CreateTS = 1000 + id,
            .AccessMode = mode,
            .AccessCode = code};
  }
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void AddModem(DbModemInfo m) { ASSERT_FALSE(modems_->Create(m)) << m.ModemId; }
  void Link(int64_t modem, const std::string& company) {
    ASSERT_FALSE(modemCompany_->Create({.ModemId = modem, .CompanyId = company})) << modem << " " << company;
  }

  // Modem 1 is acme's and linked to beta, 2 is beta's, 3 is root's and linked to acme and beta.
  void AddScopeWorld() {
    AddModem(Modem(1, "b-acme"));
    AddModem(Modem(2, "b-beta"));
    AddModem(Modem(3, "unknown"));
    // These relation rows let beta reach modems 1 and 3 beyond their batch owners, and let acme
    // reach 3 too.
    Link(1, "beta");
    Link(3, "acme");
    Link(3, "beta");
  }

  std::string ModeOf(int64_t id) {
    // Reads the stored column straight from the table, so tests see what a write left without
    // going through the repository's own reads.
    return Db().Scalar("SELECT accessMode FROM modems WHERE modemId = ?", {id});
  }

  template <class Row>
  static Ids IdsOf(const std::vector<Row>& rows) {
    Ids ids;
    for (const auto& r : rows) {
      // Chosen at compile time: rows with ModemId give that, others give StationId. The ids end up
      // sorted with duplicates kept.
      if constexpr (requires { r.ModemId; })
        ids.push_back(r.ModemId);
      else
        ids.push_back(r.StationId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::shared_ptr<IDbBatches> batches_;
  std::shared_ptr<IDbModems> modems_;
  std::shared_ptr<IDbStations> stations_;
  std::shared_ptr<IDbModemCompany> modemCompany_;
  std::shared_ptr<IDbStationCompany> stationCompany_;
};

}  // namespace repotest
