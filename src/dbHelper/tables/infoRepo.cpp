// Schema versions: one row per version the database has been brought to. The table is written
// by hand (DBInfo carries no column tags) and created every time, in both dialects alike.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DBInfo;

class Info final : public dbIface::IDbInfo {
 public:
  Info(const Environment& env, const Dialect& d) : db_(OpenPool(env, d)) {
    CreateOrDie(
        env, *db_,
        "CREATE TABLE IF NOT EXISTS info(version INT NOT NULL DEFAULT 0 PRIMARY KEY, updateTS INT NOT NULL "
        "DEFAULT 0);");
  }

  Error Add(int64_t version) override {
    return db_->Exec("INSERT INTO info(version, updateTS)\n\t\t\t\tvalues(?,?)", {version, NowTS()}).second;
  }

  std::pair<std::vector<DBInfo>, Error> GetAll() override {
    // Columns come as version, updateTS: the reverse of the record's field order.
    return SelectAll<DBInfo>(*db_, "SELECT * FROM info ORDER BY updateTS DESC", {},
                             RowDecoder<DBInfo>::Named({"Version", "UpdateTS"}, Nulls::Error),
                             OnDecodeError::Stop);
  }

 private:
  std::shared_ptr<sqldb::DB> db_;  // released with the repository: the interface has no Close
};

}  // namespace

std::shared_ptr<dbIface::IDbInfo> NewInfo(const Environment& env, const Dialect& dialect) {
  return std::make_shared<Info>(env, dialect);
}

}  // namespace dbHelper::tables
