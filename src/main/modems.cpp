#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

#include "main/legacyRows.h"
#include "main/stages.h"
#include "main/writeWindow.h"

namespace importer {

namespace {

constexpr int64_t kProgressEvery = 100000;
const std::string kDelete = "delete";  // the built-in batch of modems without one

// Texts that millions of modems share (batch ids, model names, decoding errors) are kept
// once; a modem holds their indexes.
class TextTable {
 public:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  uint32_t Index(const std::string& text) {
    auto it = index_.find(text);
    if (it != index_.end()) return it->second;
    auto i = static_cast<uint32_t>(texts_.size());
    texts_.push_back(text);  // a deque never moves its elements, so the views stay valid
    index_.emplace(texts_.back(), i);
    return i;
  }
  const std::string& Text(uint32_t i) const { return texts_[i]; }

 private:
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, uint32_t> index_;
};

// One modem waiting for creation: 16 bytes. Ids of the modem range fit 32 bits; the PIN code
// is looked up again at creation from the same keys.
struct PendingModem {
  int32_t modemId;
  uint32_t batch;
  uint32_t comment;
  uint32_t error;  // TextTable::kNone without a decoding error
};

dbIface::DbModemInfo ToRecord(const PendingModem& m, const TextTable& texts, const ModemPins& pins) {
  dbIface::DbModemInfo rec;
  rec.ModemId = m.modemId;
  rec.BatchId = texts.Text(m.batch);
  rec.Comment = texts.Text(m.comment);
  rec.AccessMode = "pinCodeSingle";
  rec.AccessCode = pins.Get(m.modemId);
  return rec;
}

using PendingIter = std::deque<PendingModem>::const_iterator;

// What creating a chunk of modems answered, per modem in order: the error of its creation
// and, for a refused one, of its retry in "delete", with the records as the writes left them.
struct WrittenChunk {
  PendingIter first;
  std::vector<dbIface::DbModemInfo> modems;
  std::vector<Error> errors;
  std::vector<dbIface::DbModemInfo> retries;
  std::vector<Error> retryErrors;
};

// Creates the modems [first, last) together, and again in "delete" those refused. Legacy modem
// ids are unique, so a retry cannot meet a later modem of the same chunk, and chunks touch no
// row of each other: they may be written at the same time.
WrittenChunk writeChunk(const ImportContext& ctx, const TextTable& texts, PendingIter first,
                        PendingIter last) {
  WrittenChunk out;
  out.first = first;
  std::vector<bool> refused;  // the batch was refused
  for (auto m = first; m != last; ++m) {
    out.modems.push_back(ToRecord(*m, texts, ctx.modemKeys));
    refused.push_back(ctx.refusedBatches.contains(out.modems.back().BatchId));
  }
  out.errors = ctx.destination.Modems->CreateMany(out.modems, refused);

  for (size_t i = 0; i < out.modems.size(); ++i) {
    if (!out.errors[i]) continue;
    out.retries.push_back(out.modems[i]);
    out.retries.back().BatchId = kDelete;
  }
  out.retryErrors = ctx.destination.Modems->CreateMany(out.retries, {});
  return out;
}

// Reports per modem, in order, what creating each on its own reports: the decoding error with
// the modem as decoded, the refusal with the modem as Create left it, the retry's refusal.
void reportChunk(ImportContext& ctx, const TextTable& texts, const WrittenChunk& chunk) {
  size_t retry = 0;
  for (size_t i = 0; i < chunk.modems.size(); ++i) {
    const PendingModem& m = chunk.first[static_cast<std::ptrdiff_t>(i)];
    if (m.error != TextTable::kNone)
      printlnErr(Error(texts.Text(m.error)), ToRecord(m, texts, ctx.modemKeys));
    printlnErr(chunk.errors[i], chunk.modems[i]);
    Error err = chunk.errors[i];
    if (err) {
      err = chunk.retryErrors[retry];
      printlnErr(err, chunk.retries[retry++]);
    }
    if (err) continue;
    Tally().written++;
    ctx.importedModems.Set(m.modemId, true);
  }
}

}  // namespace

// The radio modems of the modem range, read to the end before the first one is created; a
// modem the destination refuses (its batch is missing) is created again in the batch "delete".
// They are created a chunk at a time.
void modems(ImportContext& ctx) {
  TextTable texts;
  std::deque<PendingModem> pending;  // grows in blocks, never copied as a whole
  int64_t count = 0;
  EachRow(*ctx.telecomDb,
          "SELECT id, COALESCE(batch_id, 0), denomination_id FROM radiomodems LIMIT " + ctx.limit,
          [&](sqldb::Rows& row) {
            int64_t modemId = 0;
            int64_t batchId = 0;
            std::string denomination;
            Error err = row.ScanAll(&modemId, &batchId, &denomination);
            if (InModemRange(modemId)) {
              auto batch = ctx.batchIds.find(batchId);
              bool known = batch != ctx.batchIds.end() && !batch->second.empty();
              pending.push_back({static_cast<int32_t>(modemId), texts.Index(known ? batch->second : kDelete),
                                 texts.Index(denomination), err ? texts.Index(*err) : TextTable::kNone});
            }
            if (++count % kProgressEvery == 0) Banner(" " + std::to_string(count) + "\n");
          });

  // The search indexes are built once after the last modem instead of row by row. A drop that
  // failed left them in place; a build that failed leaves the table without them until the next
  // pass, so it is reported.
  Error dropped = ctx.destination.Modems->DropSearchIndexes();
  printlnErr(dropped);
  // Chunks are written in the background, reported in order.
  WriteWindow<WrittenChunk> window([&](WrittenChunk chunk) { reportChunk(ctx, texts, chunk); });
  for (size_t begin = 0; begin < pending.size(); begin += ctx.chunkRows) {
    auto first = pending.begin() + static_cast<std::ptrdiff_t>(begin);
    auto last =
        pending.begin() + static_cast<std::ptrdiff_t>(std::min(begin + ctx.chunkRows, pending.size()));
    window.Submit([&ctx, &texts, first, last] { return writeChunk(ctx, texts, first, last); });
  }
  window.Drain();
  if (!dropped) printlnErr(ctx.destination.Modems->CreateSearchIndexes());
}

}  // namespace importer
