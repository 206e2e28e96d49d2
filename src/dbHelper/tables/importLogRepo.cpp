// The import log: for each legacy numeric id, the id the importer gave the same entity.
#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {
namespace {

using dbIface::DbImportLogInfo;

// Wraps a TableRepo on the "importlog" table with rebuilds turned off, and checks every row before
// it is written.
class ImportLog final : public dbIface::IDbImportLog {
 public:
  ImportLog(const Environment& env, const Dialect& d)
      : t_(env, d, {.table = "importlog", .rebuilds = false}) {}

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  // The count is always returned. Its error comes back only when the dialect sets
  // logCountsReportErrors; otherwise a failed count reports no error.
  std::pair<int64_t, Error> CountLike(const DbImportLogInfo& filter, bool orFlag) override {
    auto [count, err] = t_.CountLike(filter, std::nullopt, orFlag);
    return {count, t_.D().logCountsReportErrors ? err : std::nullopt};
  }

  Error Create(const DbImportLogInfo& row) override {
    // A row with an empty Type, Old or New is refused here, before any statement runs.
    if (Error refused = check(row)) return refused;
    return t_.Insert(row);
  }

  std::vector<Error> CreateMany(std::span<DbImportLogInfo> rows, const std::vector<bool>& expectRefused) override {
    // The same check runs on each row of the batch, so one refused row does not stand for the
    // whole call.
    return t_.CreateMany(rows, check, expectRefused);
  }

  std::pair<std::vector<DbImportLogInfo>, Error> GetLike(const DbImportLogInfo& filter,
                                                         const std::string& order, int64_t offset,
                                                         int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, std::nullopt, order, offset, limit, orFlag);
  }

  // This table never changes shape: every version is accepted and nothing is run.
  Error UpdateScheme(int64_t) override { return std::nullopt; }

 private:
  static Error check(const DbImportLogInfo& row) {
    if (row.Type.empty() || row.Old.empty() || row.New.empty()) return "some field are empty";
    return std::nullopt;
  }

  TableRepo<DbImportLogInfo> t_;
};

}  // namespace

std::shared_ptr<dbIface::IDbImportLog> NewImportLog(const Environment& env, const Dialect& dialect) {
  return std::make_shared<ImportLog>(env, dialect);
}

}  // namespace dbHelper::tables
