// The schema-version and import-log repositories on both dialects.
#include "repoTest.h"

namespace repotest {
namespace {

class InfoTest : public RepoTest {};
REPO_TEST_ON_BOTH_DIALECTS(InfoTest);

// An empty table lists nothing without error. A row inserted directly and one added through Add
// come back with the higher version first, and Add stamps the current time, checked to within an
// hour.
TEST_P(InfoTest, VersionsAreStoredOnceAndListedNewestFirst) {
  auto info = Info();
  auto [none, err] = info->GetAll();
  EXPECT_FALSE(err);
  EXPECT_TRUE(none.empty());

  // Inserted by raw SQL so that its updateTS stays at 1000 and not the current time, which lets
  // the check tell the two rows apart.
  Db().Exec("INSERT INTO info(version, updateTS) VALUES(2, 1000)");
  ASSERT_FALSE(info->Add(3));
  auto [rows, err2] = info->GetAll();
  ASSERT_FALSE(err2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Version, 3);
  EXPECT_GE(rows[0].UpdateTS, dbHelper::NowTS() - 3600);
  EXPECT_EQ(rows[1].Version, 2);
  EXPECT_EQ(rows[1].UpdateTS, 1000);

  // Adding version 3 again fails and leaves two rows.
  EXPECT_TRUE(info->Add(3));                     // the duplicate-key error
  EXPECT_EQ(Info()->GetAll().first.size(), 2u);  // a second constructor keeps the table
}

class ImportLogTest : public RepoTest {};
REPO_TEST_ON_BOTH_DIALECTS(ImportLogTest);

TEST_P(ImportLogTest, CreateNeedsAllThreeFieldsAndKeepsRepeats) {
  auto log = ImportLog();
  // Each case leaves exactly one field empty. Create returns this text for each, and the count of
  // 0 shows that none of them was stored.
  for (const auto& incomplete : std::vector<DbImportLogInfo>{{.New = "", .Old = "1", .Type = "t"},
                                                             {.New = "n", .Old = "", .Type = "t"},
                                                             {.New = "n", .Old = "1", .Type = ""}})
    EXPECT_EQ(log->Create(incomplete), "some field are empty");
  EXPECT_EQ(log->CountLike({}, false).first, 0);

  DbImportLogInfo row{.New = "uuid-1", .Old = "17", .Type = "companyId"};
  ASSERT_FALSE(log->Create(row));
  // The same row twice is accepted, so the three fields are not unique together, and the count is
  // 2.
  ASSERT_FALSE(log->Create(row));
  EXPECT_EQ(log->CountLike({}, false), (std::pair<int64_t, Error>{2, std::nullopt}));
}

TEST_P(ImportLogTest, SearchFiltersOrdersAndPages) {
  auto log = ImportLog();
  for (int i = 1; i <= 12; ++i)
    ASSERT_FALSE(log->Create({.New = "new-" + std::to_string(i),
                              .Old = std::to_string(100 + i),
                              .Type = i % 2 ? "contractId" : "batchId"}));
  // "batch" matches by containment the six even i, whose type is batchId.
  DbImportLogInfo batches{.Type = "batch"};
  EXPECT_EQ(log->CountLike(batches, false).first, 6);
  // "-old" sorts by old descending; offset 1 skips "112", so the page is "110" then "108". The old
  // values all have three digits, so text order equals number order.
  auto [page, err] = log->GetLike(batches, "-old", 1, 2, false);
  ASSERT_FALSE(err) << *err;
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].Old, "110");
  EXPECT_EQ(page[0].New, "new-10");
  EXPECT_EQ(page[0].Type, "batchId");
  EXPECT_EQ(page[1].Old, "108");

  DbImportLogInfo either{.Old = "101", .Type = "batch"};
  // With true, a row matching either field counts: "101" (i = 1, a contractId) plus the six
  // batches is 7. With false both must match, and no row does.
  EXPECT_EQ(log->CountLike(either, true).first, 7);
  EXPECT_EQ(log->CountLike(either, false).first, 0);
  EXPECT_FALSE(log->UpdateScheme(3));
  EXPECT_FALSE(log->Close());
}

}  // namespace
}  // namespace repotest
