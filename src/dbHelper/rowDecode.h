// Decoding result rows into records by walking their field descriptions.
//
// A decoder is a list of the record's fields in select-list order. Stored() reads "SELECT *" of
// the record's own table; Named() reads a joined select list. Every column lands in its field as
// far as the row decodes: on a column that fails, the fields before it keep their values and the
// decoding error is returned.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "dbHelper/dbIface/sqlHelper.h"
#include "sqldb/sqldb.h"

namespace dbHelper {

// What a NULL column gives: a decoding error (own table, every column NOT NULL) or the field's
// empty value (left-joined columns of a row whose partner is missing).
enum class Nulls { Error, AsEmpty };

template <dbIface::Record R>
class RowDecoder {
 public:
  // The stored columns of R in order; the columns named in `hidden` are read and dropped.
  static RowDecoder Stored(const std::vector<std::string>& hidden = {}) {
    RowDecoder d(Nulls::Error);
    for (const auto& f : dbIface::Fields<R>()) {
      if (!f.stored()) continue;
      bool keep = true;
      for (const auto& h : hidden) keep = keep && h != f.sqlName;
      d.cols_.push_back({&f, keep});
    }
    return d;
  }

  // Fields by name in select-list order; "-Name" reads that field's kind and drops the value.
  static RowDecoder Named(const std::vector<std::string>& names, Nulls nulls = Nulls::AsEmpty) {
    RowDecoder d(nulls);
    for (const auto& n : names) {
      bool keep = n.empty() || n[0] != '-';
      std::string name = keep ? n : n.substr(1);
      const dbIface::FieldDesc<R>* found = nullptr;
      for (const auto& f : dbIface::Fields<R>())
        if (name == f.name) found = &f;
      if (!found || found->kind() == dbIface::Kind::Any || found->kind() == dbIface::Kind::List)
        throw std::invalid_argument("no column field named " + name);
      d.cols_.push_back({found, keep});
    }
    return d;
  }

  // Every column field of R in declaration order.
  static RowDecoder All(Nulls nulls = Nulls::AsEmpty) {
    RowDecoder d(nulls);
    for (const auto& f : dbIface::Fields<R>())
      if (f.kind() != dbIface::Kind::Any && f.kind() != dbIface::Kind::List) d.cols_.push_back({&f, true});
    return d;
  }

  dbIface::Error operator()(sqldb::Rows& rows, R& record) const {
    using Slot = std::variant<std::optional<std::string>, std::optional<int64_t>, std::optional<double>>;
    std::vector<Slot> slots(cols_.size());
    std::vector<sqldb::Dest> dests;
    dests.reserve(cols_.size());
    for (size_t i = 0; i < cols_.size(); ++i) {
      switch (cols_[i].field->kind()) {
        case dbIface::Kind::Text:
          dests.emplace_back(&slots[i].template emplace<0>());
          break;
        case dbIface::Kind::Float:
          dests.emplace_back(&slots[i].template emplace<2>());
          break;
        default:  // integers and booleans
          dests.emplace_back(&slots[i].template emplace<1>());
          break;
      }
    }
    dbIface::Error err = rows.Scan(dests);
    for (size_t i = 0; i < cols_.size(); ++i) {
      bool null = std::visit([](const auto& s) { return !s.has_value(); }, slots[i]);
      if (null) {
        // Without a scan error an empty slot is a NULL; with one it may be the failing column
        // or one after it, so nothing further is filled.
        if (err) break;
        if (nulls_ == Nulls::Error) return std::string("NULL in column ") + cols_[i].field->sqlName;
        continue;
      }
      if (!cols_[i].keep) continue;
      dbIface::VisitField(*cols_[i].field, record, [&](auto& member) { assign(member, slots[i]); });
    }
    return err;
  }

 private:
  struct Col {
    const dbIface::FieldDesc<R>* field;
    bool keep;
  };
  explicit RowDecoder(Nulls nulls) : nulls_(nulls) {}

  template <class Slot>
  static void assign(std::string& m, const Slot& s) {
    m = *std::get<0>(s);
  }
  template <class Slot>
  static void assign(int64_t& m, const Slot& s) {
    m = *std::get<1>(s);
  }
  template <class Slot>
  static void assign(double& m, const Slot& s) {
    m = *std::get<2>(s);
  }
  template <class Slot>
  static void assign(std::optional<bool>& m, const Slot& s) {
    m = *std::get<1>(s) != 0;
  }
  template <class M, class Slot>
  static void assign(M&, const Slot&) {}

  std::vector<Col> cols_;
  Nulls nulls_;
};

}  // namespace dbHelper
