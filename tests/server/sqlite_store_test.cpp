#include "sqlite_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vs_server {
namespace {

class Store_file : public testing::Test {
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

  std::unique_ptr<Sqlite_store> Open(const std::vector<std::string>& migrations) {
    std::string error;
    auto store = Sqlite_store::Open(path, migrations, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  std::unique_ptr<Sqlite_store> Open_with_account() {
    auto store = Open(Standard_migrations());
    if (store) {
      EXPECT_EQ(store->Create_account({"123", "hash", "User_123"}, 1), Store_status::Ok);
    }
    return store;
  }

  std::filesystem::path dir;
  std::string path;
};

TEST_F(Store_file, MigrationsRunOnceEach) {
  EXPECT_EQ(Open(Standard_migrations())->Schema_version(), 1);
  // Migration 1 creates tables without IF NOT EXISTS: running it twice would fail.
  EXPECT_EQ(Open(Standard_migrations())->Schema_version(), 1);
  std::vector<std::string> more = Standard_migrations();
  more.push_back("CREATE TABLE extra (x INTEGER)");
  EXPECT_EQ(Open(more)->Schema_version(), 2);
  EXPECT_EQ(Open(more)->Schema_version(), 2);
}

TEST_F(Store_file, RefusesAFileFromANewerServerOrABrokenMigration) {
  std::vector<std::string> more = Standard_migrations();
  more.push_back("CREATE TABLE extra (x INTEGER)");
  Open(more);
  std::string error;
  EXPECT_FALSE(Sqlite_store::Open(path, Standard_migrations(), error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  more.push_back("THIS IS NOT SQL");
  EXPECT_FALSE(Sqlite_store::Open(path, more, error));
  EXPECT_NE(error.find("migration 3"), std::string::npos) << error;
}

TEST_F(Store_file, AccountsAreUniqueAndKeepTheirHashBytes) {
  auto store = Open_with_account();
  EXPECT_EQ(store->Create_account({"123", "other", "User_123"}, 2), Store_status::Duplicate);
  std::string bytes("a\0b", 3);
  ASSERT_EQ(store->Create_account({"456", bytes, "User_456"}, 2), Store_status::Ok);
  Account_row row;
  ASSERT_EQ(store->Find_account("456", row), Store_status::Ok);
  EXPECT_EQ(row.Secret_hash, bytes);
  EXPECT_EQ(store->Find_account("789", row), Store_status::Not_found);
}

TEST_F(Store_file, BestKeepsTheFirstReachTime) {
  auto store = Open_with_account();
  Stat_row row;
  ASSERT_EQ(store->Post_best("123", "Gold", 500, 10, 1, row), Store_status::Ok);
  EXPECT_EQ(store->Post_best("123", "Gold", 400, 20, 2, row), Store_status::Ok);
  EXPECT_EQ(row.Value, 500);
  EXPECT_EQ(store->Post_best("123", "Gold", 500, 30, 3, row), Store_status::Ok);
  EXPECT_EQ(row.Reached_at, 10);
  EXPECT_EQ(row.Seq, 1);
  EXPECT_EQ(store->Post_best("123", "Gold", 600, 40, 4, row), Store_status::Ok);
  EXPECT_EQ(row.Value, 600);
  EXPECT_EQ(row.Reached_at, 40);
  std::vector<Stat_row> all;
  ASSERT_EQ(store->All_stats("Gold", all), Store_status::Ok);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Display_name, "User_123");
}

TEST_F(Store_file, SaveHistoryKeepsTheNewestFive) {
  auto store = Open_with_account();
  int64_t version = 0;
  for (int64_t v = 0; v < 7; ++v) {
    ASSERT_EQ(store->Put_save("123", "mysave", v, std::string(10 + v, 'x'), 100 + v, 5, version),
              Store_status::Ok);
    EXPECT_EQ(version, v + 1);
  }
  std::vector<Save_version> versions;
  ASSERT_EQ(store->Save_versions("123", "mysave", versions), Store_status::Ok);
  ASSERT_EQ(versions.size(), 5u);
  EXPECT_EQ(versions.front().Version, 7);
  EXPECT_EQ(versions.front().Size, 16);
  EXPECT_EQ(versions.front().Saved_at, 106);
  EXPECT_EQ(versions.back().Version, 3);
  Save_row save;
  ASSERT_EQ(store->Get_save("123", "mysave", save), Store_status::Ok);
  EXPECT_EQ(save.Version, 7);
  EXPECT_EQ(save.Data, std::string(16, 'x'));
}

TEST_F(Store_file, StaleVersionWritesNothing) {
  auto store = Open_with_account();
  int64_t version = 0;
  ASSERT_EQ(store->Put_save("123", "mysave", 0, "one", 1, 5, version), Store_status::Ok);
  EXPECT_EQ(store->Put_save("123", "mysave", 0, "two", 2, 5, version), Store_status::Conflict);
  EXPECT_EQ(version, 1);
  Save_row save;
  ASSERT_EQ(store->Get_save("123", "mysave", save), Store_status::Ok);
  EXPECT_EQ(save.Data, "one");
  EXPECT_EQ(store->Get_save("123", "other", save), Store_status::Not_found);
  // Empty bytes are a save too.
  ASSERT_EQ(store->Put_save("123", "empty", 0, "", 1, 5, version), Store_status::Ok);
  ASSERT_EQ(store->Get_save("123", "empty", save), Store_status::Ok);
  EXPECT_EQ(save.Data, "");
}

}  // namespace
}  // namespace vs_server
