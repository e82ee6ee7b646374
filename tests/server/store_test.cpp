// The storage contract: every engine behind Store must pass the same cases.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../support/postgres_process.h"
#include "postgres_store.h"
#include "sqlite_store.h"

namespace vs_server {
namespace {

// Where one engine's databases come from.
class Engine {
 public:
  // The fixture deletes engines through this type, and the SQLite one removes its directory in its
  // destructor.
  virtual ~Engine() = default;
  // Makes a new empty database for this test; false with the reason.
  virtual bool Fresh(std::string& error) = 0;
  // Can be called again on the database Fresh made: tests use that to reopen it or to act as
  // several servers. Null with the reason on failure.
  virtual std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                                      std::string& error) = 0;
  // The store must come from this engine's Open, as the overrides cast it without a check.
  virtual int64_t Schema_version(Store& store) = 0;
};

// Keeps one directory per test, named by process and test, and deletes it with the engine.
class Sqlite_engine : public Engine {
 public:
  ~Sqlite_engine() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool Fresh(std::string& error) override {
    // For these tests gtest's name looks like MigrationsRunOnceEach/sqlite, so the slash makes the
    // path two levels deep and create_directories has to make both.
    dir_ = std::filesystem::temp_directory_path() /
           ("vs_store_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) error = "cannot create " + dir_.string() + ": " + ec.message();
    return !ec;
  }
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                              std::string& error) override {
    return Sqlite_store::Open((dir_ / "veinstrike.db").string(), migrations, error);
  }
  int64_t Schema_version(Store& store) override {
    return static_cast<Sqlite_store&>(store).Schema_version();
  }

 private:
  std::filesystem::path dir_;
};

// All its tests share one server process and are kept apart by database name alone.
class Postgres_engine : public Engine {
 public:
  bool Fresh(std::string& error) override {
    // Static, because each test builds a new engine and a count per engine would give store_1
    // every time.
    static int databases = 0;
    auto& server = test_support::Shared_postgres();
    if (!server.running()) {
      error = server.error();
      return false;
    }
    url_ = server.url("store_" + std::to_string(++databases));
    // Only the line above raises the counter, so the URL and the created database carry one name.
    return server.Create_database("store_" + std::to_string(databases), error);
  }
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                              std::string& error) override {
    return Postgres_store::Open(url_, migrations, error);
  }
  int64_t Schema_version(Store& store) override {
    return static_cast<Postgres_store&>(store).Schema_version();
  }

 private:
  std::string url_;
};

class Store_contract : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      // Skipping returns from SetUp with engine still null, which is fine because gtest then
      // leaves out the test body.
      if (const char* missing = test_support::PostgresProcess::Missing()) GTEST_SKIP() << missing;
      engine = std::make_unique<Postgres_engine>();
    } else {
      engine = std::make_unique<Sqlite_engine>();
    }
    std::string error;
    ASSERT_TRUE(engine->Fresh(error)) << error;
  }

  // Reports a failed open with EXPECT, since ASSERT cannot be used in a function that returns a
  // value. The caller gets null and has to check.
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations) {
    std::string error;
    auto store = engine->Open(migrations, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  std::unique_ptr<Store> Open_with_account() {
    auto store = Open(Standard_migrations());
    if (store) {
      EXPECT_EQ(store->Create_account({"123", "hash", "User_123"}, 1), Store_status::Ok);
    }
    return store;
  }
  // The store closes on return, so each call is a full open and close; -1 marks a failed open and
  // matches no expected version.
  int64_t Version_after_open(const std::vector<std::string>& migrations) {
    auto store = Open(migrations);
    return store ? engine->Schema_version(*store) : -1;
  }

  // Outlives the stores a test body holds, so they are closed before the directory goes.
  std::unique_ptr<Engine> engine;
};

// The standard list has one migration, so this one becomes number 2. BLOB is not a Postgres type,
// so that store has to translate it.
std::vector<std::string> With_extra_table() {
  std::vector<std::string> more = Standard_migrations();
  more.push_back("CREATE TABLE extra (x INTEGER, b BLOB)");
  return more;
}

TEST_P(Store_contract, MigrationsRunOnceEach) {
  EXPECT_EQ(Version_after_open(Standard_migrations()), 1);
  // Migration 1 creates tables without IF NOT EXISTS: running it twice would fail.
  EXPECT_EQ(Version_after_open(Standard_migrations()), 1);
  EXPECT_EQ(Version_after_open(With_extra_table()), 2);
  EXPECT_EQ(Version_after_open(With_extra_table()), 2);
}

TEST_P(Store_contract, ServersStartingTogetherMigrateOnce) {
  // Sized before the threads start, so each writes its own slot and nothing is moved under it.
  std::vector<std::unique_ptr<Store>> stores(4);
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> starts;
  for (size_t i = 0; i < stores.size(); ++i)
    starts.emplace_back([&, i] { stores[i] = engine->Open(Standard_migrations(), errors[i]); });
  for (auto& t : starts) t.join();
  for (size_t i = 0; i < stores.size(); ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_EQ(engine->Schema_version(*stores[i]), 1);
  }
}

TEST_P(Store_contract, RefusesANewerDatabaseOrABrokenMigration) {
  // The returned store is dropped at once, leaving a closed database at version 2 while the
  // standard list ends at 1.
  Open(With_extra_table());
  std::string error;
  EXPECT_FALSE(engine->Open(Standard_migrations(), error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  std::vector<std::string> more = With_extra_table();
  more.push_back("CREATE TABLE good (x INTEGER)");
  more.push_back("THIS IS NOT SQL");
  EXPECT_FALSE(engine->Open(more, error));
  // Counting from 1: standard, extra, good, then the broken one as number 4.
  EXPECT_NE(error.find("migration 4"), std::string::npos) << error;
  // The good migration before the broken one is rolled back with it.
  EXPECT_EQ(Version_after_open(With_extra_table()), 2);
}

TEST_P(Store_contract, AccountsAreUniqueAndKeepTheirHashBytes) {
  auto store = Open_with_account();
  ASSERT_TRUE(store);
  // Another hash and time, so an overwrite would show up in the checks further down.
  EXPECT_EQ(store->Create_account({"123", "other", "User_123"}, 2), Store_status::Duplicate);
  // The length is given because the string would otherwise end at the zero byte.
  std::string bytes("a\0b\xff\x80", 5);
  ASSERT_EQ(store->Create_account({"456", bytes, "User_456"}, 1767225600), Store_status::Ok);
  Account_row row;
  ASSERT_EQ(store->Find_account("456", row), Store_status::Ok);
  EXPECT_EQ(row.Player_id, "456");
  EXPECT_EQ(row.Secret_hash, bytes);
  EXPECT_EQ(row.Display_name, "User_456");
  EXPECT_EQ(row.Created_at, 1767225600);  // the score check counts from it
  ASSERT_EQ(store->Find_account("123", row), Store_status::Ok);
  EXPECT_EQ(row.Secret_hash, "hash");  // the duplicate changed nothing
  EXPECT_EQ(row.Created_at, 1);
  EXPECT_EQ(store->Find_account("789", row), Store_status::Not_found);
  EXPECT_TRUE(store->Ping());
}

TEST_P(Store_contract, BestKeepsTheFirstReachTime) {
  auto store = Open_with_account();
  ASSERT_TRUE(store);
  Stat_row row;
  ASSERT_EQ(store->Post_best("123", "Gold", 500, 10, 1, row), Store_status::Ok);
  EXPECT_EQ(row.Display_name, "User_123");
  EXPECT_EQ(store->Post_best("123", "Gold", 400, 20, 2, row), Store_status::Ok);
  EXPECT_EQ(row.Value, 500);
  // Equal to the best is not better: time 10 and sequence 1 stay.
  EXPECT_EQ(store->Post_best("123", "Gold", 500, 30, 3, row), Store_status::Ok);
  EXPECT_EQ(row.Reached_at, 10);
  EXPECT_EQ(row.Seq, 1);
  EXPECT_EQ(store->Post_best("123", "Gold", 600, 40, 4, row), Store_status::Ok);
  EXPECT_EQ(row.Value, 600);
  EXPECT_EQ(row.Reached_at, 40);
  EXPECT_EQ(row.Seq, 4);
  ASSERT_EQ(store->Post_best("123", "Depth", 7, 50, 5, row), Store_status::Ok);
  // A score needs an account.
  EXPECT_EQ(store->Post_best("999", "Gold", 1, 1, 6, row), Store_status::Failed);

  std::vector<Stat_row> all;
  ASSERT_EQ(store->All_stats("Gold", all), Store_status::Ok);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Player_id, "123");
  EXPECT_EQ(all[0].Display_name, "User_123");
  EXPECT_EQ(all[0].Value, 600);
  std::vector<Stat_row> mine;
  ASSERT_EQ(store->Player_stats("123", mine), Store_status::Ok);
  ASSERT_EQ(mine.size(), 2u);
  // Sorted by name, as Depth was posted after Gold.
  EXPECT_EQ(mine[0].Name, "Depth");
  EXPECT_EQ(mine[1].Name, "Gold");
  EXPECT_EQ(mine[1].Reached_at, 40);
  // No stats is Ok with an empty list, and the two rows already in mine must be cleared.
  ASSERT_EQ(store->Player_stats("456", mine), Store_status::Ok);
  EXPECT_TRUE(mine.empty());
}

TEST_P(Store_contract, ConcurrentBestsKeepTheHighest) {
  auto store = Open_with_account();
  ASSERT_TRUE(store);
  // Holds the threads back until all are started, so that their posts overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (int64_t i = 1; i <= 8; ++i)
    posters.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      Stat_row row;
      // Each sends its own value, reached at its own time: the highest must win, in any order.
      EXPECT_EQ(store->Post_best("123", "Gold", i * 100, i, i, row), Store_status::Ok);
      // The row holds the best after this post, which another thread may have raised above this
      // value.
      EXPECT_GE(row.Value, i * 100);
    });
  go = true;
  for (auto& t : posters) t.join();
  std::vector<Stat_row> mine;
  ASSERT_EQ(store->Player_stats("123", mine), Store_status::Ok);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].Value, 800);
  // Time and sequence must come from the same post as the value: 800 goes with 8 and 8.
  EXPECT_EQ(mine[0].Reached_at, 8);
  EXPECT_EQ(mine[0].Seq, 8);
}

TEST_P(Store_contract, SaveHistoryKeepsTheNewestFive) {
  auto store = Open_with_account();
  ASSERT_TRUE(store);
  int64_t version = 0;
  for (int64_t v = 0; v < 7; ++v) {
    // v is the version expected to be stored now, 0 for a new save. The last pass, v = 6, writes
    // 16 bytes at time 106 as version 7, and keeping 5 drops versions 1 and 2.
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
  ASSERT_EQ(store->Save_versions("123", "other", versions), Store_status::Ok);
  EXPECT_TRUE(versions.empty());
}

TEST_P(Store_contract, StaleVersionWritesNothing) {
  auto store = Open_with_account();
  ASSERT_TRUE(store);
  int64_t version = 0;
  ASSERT_EQ(store->Put_save("123", "mysave", 0, "one", 1, 5, version), Store_status::Ok);
  // The stored version is 1: 0 would mean a new save, 2 and 7 are ahead of it. Each is refused and
  // told 1.
  for (int64_t stale : {0, 2, 7}) {
    EXPECT_EQ(store->Put_save("123", "mysave", stale, "two", 2, 5, version),
              Store_status::Conflict);
    EXPECT_EQ(version, 1);
  }
  Save_row save;
  ASSERT_EQ(store->Get_save("123", "mysave", save), Store_status::Ok);
  EXPECT_EQ(save.Data, "one");
  EXPECT_EQ(store->Get_save("123", "other", save), Store_status::Not_found);
  // Empty bytes are a save too, and every byte value survives.
  ASSERT_EQ(store->Put_save("123", "empty", 0, "", 1, 5, version), Store_status::Ok);
  ASSERT_EQ(store->Get_save("123", "empty", save), Store_status::Ok);
  EXPECT_EQ(save.Data, "");
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  ASSERT_EQ(store->Put_save("123", "bytes", 0, bytes, 1, 5, version), Store_status::Ok);
  ASSERT_EQ(store->Get_save("123", "bytes", save), Store_status::Ok);
  EXPECT_EQ(save.Data, bytes);
}

// Two servers on one database, four writers each, all sending the same expected version.
TEST_P(Store_contract, WritersRacingOnOneVersionHaveOneWinner) {
  auto first = Open_with_account();
  auto second = Open(Standard_migrations());
  ASSERT_TRUE(first && second);
  constexpr int kWriters = 8;
  for (int64_t round = 0; round < 10; ++round) {
    std::atomic<bool> go{false};
    std::vector<Store_status> results(kWriters);
    std::vector<int64_t> versions(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] {
        // Even writers use the first server and odd ones the second, so the race crosses stores as
        // well as threads.
        Store& store = i % 2 ? *second : *first;
        while (!go) std::this_thread::yield();
        // Each earlier round added one version, so round is the stored version here and all
        // writers are equally up to date.
        results[i] = store.Put_save("123", "mysave", round, "writer" + std::to_string(i), round, 5,
                                    versions[i]);
      });
    go = true;
    for (auto& t : writers) t.join();
    int winner = -1;
    for (int i = 0; i < kWriters; ++i) {
      if (results[i] == Store_status::Ok) {
        EXPECT_EQ(winner, -1) << "a second winner in round " << round;
        winner = i;
      } else {
        EXPECT_EQ(results[i], Store_status::Conflict) << "round " << round;
      }
      EXPECT_EQ(versions[i], round + 1);
    }
    ASSERT_NE(winner, -1) << "no winner in round " << round;
    Save_row save;
    // Read through the second server even if the first one wrote, so commits must be visible
    // across both.
    ASSERT_EQ(second->Get_save("123", "mysave", save), Store_status::Ok);
    EXPECT_EQ(save.Version, round + 1);
    EXPECT_EQ(save.Data, "writer" + std::to_string(winner));
  }
  std::vector<Save_version> versions;
  ASSERT_EQ(first->Save_versions("123", "mysave", versions), Store_status::Ok);
  EXPECT_EQ(versions.size(), 5u);
}

// The strings serve both as GetParam and as test name endings, so they must be letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, Store_contract, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace vs_server
