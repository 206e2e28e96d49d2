// Chunks written in the background: reports keep read order whatever order the writes end in,
// and a chunk that shares a conflict key with one still being written waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "main/legacyRows.h"

namespace importer {
namespace {

using Clock = std::chrono::steady_clock;

struct Span {
  int firstRow;
  Clock::time_point start, end;
};

bool Overlap(const Span& a, const Span& b) {
  return a.start < b.end && b.start < a.end;
}

TEST(ChunkedWritesInTheBackground, ReportInReadOrderAndNeverRunTwoChunksThatShareAKey) {
  std::mutex mu;
  std::vector<Span> spans;
  // Every row is refused with its own number, so each one is reported. Chunk 4-6 is the slowest
  // and chunk 10-12 ends before chunk 7-9.
  auto write = [&](std::span<int> rows) {
    Span span{rows[0], Clock::now(), {}};
    std::this_thread::sleep_for(std::chrono::milliseconds(rows[0] == 4 ? 80 : rows[0] == 7 ? 50 : 20));
    span.end = Clock::now();
    std::lock_guard lock(mu);
    spans.push_back(span);
    std::vector<Error> errors;
    for (int row : rows) errors.push_back("row " + std::to_string(row));
    return errors;
  };
  // Rows 1..12 in chunks of three; row 7 repeats the key of row 6, so chunk 7-9 must wait for
  // chunk 4-6. Other chunks share no key.
  auto key = [](const int& row) { return static_cast<uint64_t>(row == 7 ? 6 : row); };

  testing::internal::CaptureStderr();
  {
    ChunkedWrites<int> pending(3, write, key);
    for (int row = 1; row <= 12; ++row) pending.Add(row, std::nullopt);
    pending.Flush();
  }
  std::string err = testing::internal::GetCapturedStderr();

  std::string expected;
  for (int row = 1; row <= 12; ++row)
    expected += "row " + std::to_string(row) + "\n" + std::to_string(row) + "\n";
  EXPECT_EQ(err, expected);

  ASSERT_EQ(spans.size(), 4u);
  std::map<int, Span> byChunk;
  for (const auto& s : spans) byChunk[s.firstRow] = s;
  EXPECT_FALSE(Overlap(byChunk[4], byChunk[7])) << "chunks sharing a key were written together";
  EXPECT_TRUE(Overlap(byChunk[1], byChunk[4])) << "chunks were not written in the background";
}

// Without a conflict key every chunk is written before the next row is read.
TEST(ChunkedWritesInTheBackground, WithoutAKeyChunksAreWrittenOneAfterTheOther) {
  std::vector<int> seen;
  int written = 0;
  auto write = [&](std::span<int> rows) {
    EXPECT_EQ(static_cast<int>(seen.size()), written + static_cast<int>(rows.size()));
    written += static_cast<int>(rows.size());
    return std::vector<Error>(rows.size());
  };
  ChunkedWrites<int> pending(2, write);
  for (int row = 1; row <= 5; ++row) {
    seen.push_back(row);
    pending.Add(row, std::nullopt);
  }
  pending.Flush();
  EXPECT_EQ(written, 5);
}

}  // namespace
}  // namespace importer
