// The SQLite store's group commit: many writers share one transaction, and each still succeeds or
// fails on its own. The storage rules both engines keep are in store_test.cpp.
#include "sqlite_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace vs_server {
namespace {

class StoreFile : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("vs_store_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "veinstrike.db").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<SqliteStore> Open(const std::vector<std::string>& migrations) {
    std::string error;
    auto store = SqliteStore::Open(path, migrations, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  std::unique_ptr<SqliteStore> OpenWithAccount() {
    auto store = Open(StandardMigrations());
    if (store) {
      EXPECT_EQ(store->CreateAccount({"123", "hash", "User_123"}, 1), StoreStatus::Ok);
    }
    return store;
  }

  std::filesystem::path dir;
  std::string path;
};

// Writes from many threads share commits; each must still succeed or fail on its own, and every
// acknowledged one must be in the file after it is closed and opened again.
TEST_F(StoreFile, ManyWritersAtOnceAllCommitAndSurviveAReopen) {
  constexpr int kThreads = 16, kEach = 40;
  std::atomic<int> failures{0}, duplicates{0};
  {
    auto store = OpenWithAccount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        std::string player = "9" + std::to_string(t);
        if (store->CreateAccount({player, "h", "User_" + player}, 1) != StoreStatus::Ok) ++failures;
        // Every thread also tries the one taken id: refused alone, never its batch.
        if (store->CreateAccount({"123", "h", "x"}, 1) == StoreStatus::Duplicate) ++duplicates;
        for (int i = 1; i <= kEach; ++i) {
          std::string id = std::to_string(t * 1000 + i);
          StatRow row;
          int64_t version = 0;
          if (store->CreateAccount({id, "h", "User_" + id}, 1) != StoreStatus::Ok ||
              store->PostBest(id, "Gold", i, i, t * 1000 + i, row) != StoreStatus::Ok ||
              row.value != i ||
              store->PutSave(player, "mysave", i - 1, std::string(100, 'a' + t % 26), i, 5,
                             version) != StoreStatus::Ok ||
              version != i)
            ++failures;
        }
      });
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(duplicates, kThreads);
  auto store = Open(StandardMigrations());
  std::vector<StatRow> stats;
  ASSERT_EQ(store->AllStats("Gold", stats), StoreStatus::Ok);
  EXPECT_EQ(stats.size(), static_cast<size_t>(kThreads * kEach));
  for (int t = 0; t < kThreads; ++t) {
    AccountRow account;
    EXPECT_EQ(store->FindAccount(std::to_string(t * 1000 + kEach), account), StoreStatus::Ok);
    SaveRow save;
    ASSERT_EQ(store->GetSave("9" + std::to_string(t), "mysave", save), StoreStatus::Ok);
    EXPECT_EQ(save.version, kEach);
  }
}

// Racing writers of one save that all name the same version: one wins, the rest are told the
// version that won, and the history holds exactly one write.
TEST_F(StoreFile, RacingWritersOfOneSaveGetOneWinner) {
  auto store = OpenWithAccount();
  constexpr int kThreads = 12;
  std::atomic<int> won{0}, conflicts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      int64_t version = -1;
      StoreStatus status = store->PutSave("123", "mysave", 0, "bytes", 1, 5, version);
      if (status == StoreStatus::Ok && version == 1) ++won;
      if (status == StoreStatus::Conflict && version == 1) ++conflicts;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(conflicts, kThreads - 1);
  std::vector<SaveVersion> versions;
  ASSERT_EQ(store->SaveVersions("123", "mysave", versions), StoreStatus::Ok);
  EXPECT_EQ(versions.size(), 1u);
}

}  // namespace
}  // namespace vs_server
