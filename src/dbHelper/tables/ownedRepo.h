// Contracts and batches share one shape: rows that a company's API key reaches through a chain of
// tables, created with a generated id and time, updated by id with the creation time kept, read
// and deleted by id, searched plain or joined with their owners. OwnedRepo writes that shape once;
// each table gives its TableSpec and an OwnedShape.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbHelper/tableRepo.h"
#include "dbHelper/tables/tables.h"

namespace dbHelper::tables {

template <dbIface::Record R>
struct OwnedShape {
  std::string R::*id;
  int64_t R::*createTS;
  // The joined listing: the page is cut by "(SELECT * FROM {from} {where} {order} {paging})" under
  // `pageAlias` before the joins; the select list names the join record's fields in `extFields`.
  std::string extSelect;
  std::string pageAlias;
  std::vector<std::string> extFields;
  bool deleteKeepsDriverError = false;
};

template <class I, dbIface::Record R, dbIface::Record E>
class OwnedRepo final : public I {
 public:
  OwnedRepo(const Environment& env, const Dialect& d, TableSpec layout, OwnedShape<R> shape)
      : t_(env, d, std::move(layout)),
        shape_(std::move(shape)),
        extDecoder_(RowDecoder<E>::Named(shape_.extFields)) {}

  std::pair<std::vector<std::string>, Error> AccessApiKeyCheck(const Keys& ids,
                                                               const Keys& apiKeys) override {
    return t_.AccessApiKeyCheck(ids, apiKeys);
  }

  Error Close() override {
    t_.Close();
    return std::nullopt;
  }

  std::pair<int64_t, Error> CountLike(const R& filter, const Keys& apiKeys, bool orFlag) override {
    return {t_.CountLike(filter, apiKeys, orFlag).first, std::nullopt};
  }

  Error Create(R& row) override { return CreateMany(std::span<R>(&row, 1), {})[0]; }

  std::vector<Error> CreateMany(std::span<R> rows, const std::vector<bool>& expectRefused) override {
    auto prepare = [this](R& row) -> Error {
      if ((row.*shape_.id).empty()) row.*shape_.id = NewUuid();
      if (row.*shape_.createTS == 0) row.*shape_.createTS = NowTS();
      return std::nullopt;
    };
    return t_.CreateMany(rows, prepare, expectRefused);
  }

  Error DeleteById(const std::string& id) override {
    return t_.DeleteById(id, shape_.deleteKeepsDriverError);
  }

  std::pair<std::vector<R>, Error> GetById(const std::string& id) override { return t_.GetById(id); }

  std::pair<std::vector<R>, Error> GetLike(const R& filter, const Keys& apiKeys, const std::string& order,
                                           int64_t offset, int64_t limit, bool orFlag) override {
    return t_.GetLike(filter, apiKeys, order, offset, limit, orFlag);
  }

  std::pair<std::vector<E>, Error> GetLikeExt(const R& filter, const Keys& apiKeys, const std::string& order,
                                              int64_t offset, int64_t limit, bool orFlag) override {
    return t_.template GetLikeJoined<E>(shape_.extSelect, shape_.pageAlias, extDecoder_, filter, apiKeys,
                                        order, offset, limit, orFlag);
  }

  // A CreateTS of 0 leaves the stored creation time alone; empty texts are never written.
  Error Update(R& row) override {
    if ((row.*shape_.id).empty()) return "id is empty";
    if (row.*shape_.createTS == 0) row.*shape_.createTS = dbIface::UnsetInt;
    return t_.UpdateSets(row, row.*shape_.id);
  }

  Error UpdateScheme(int64_t version) override { return t_.UpdateScheme(version); }

 private:
  TableRepo<R> t_;
  OwnedShape<R> shape_;
  RowDecoder<E> extDecoder_;
};

}  // namespace dbHelper::tables
