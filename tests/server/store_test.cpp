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
  // Virtual because the fixture deletes engines through a pointer to this base, and the SQLite one
  // has a directory to remove.
  virtual ~Engine() = default;
  // Makes a new empty database for this test; false with the reason.
  virtual bool Fresh(std::string& error) = 0;
  // Opens the database that Fresh made, and may be called again for the same one: tests use that
  // to reopen it or to play a second server. Returns null with the reason in error when the store
  // cannot be opened.
  virtual std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                                      std::string& error) = 0;
  // The store must come from this engine's own Open, since the implementations cast it to their
  // concrete type without a check.
  virtual int64_t SchemaVersion(Store& store) = 0;
};

// Keeps each test's database as a file in a directory of its own, which goes away with the engine.
// The stores are locals of the test body, so they are closed before the fixture destroys the
// engine.
class SqliteEngine : public Engine {
 public:
  ~SqliteEngine() override {
    // The path is still empty if Fresh was never called.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool Fresh(std::string& error) override {
    // The name of a parameterized test contains a slash, as in MigrationsRunOnceEach/sqlite, so
    // this path is two levels deep and needs create_directories rather than create_directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("vs_store_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since Fresh promises an
    // empty database.
    std::filesystem::remove_all(dir_);
    std::error_code ec;
    // The overload with an error code does not throw for file system errors, so the reason reaches
    // the caller as text.
    std::filesystem::create_directories(dir_, ec);
    if (ec) error = "cannot create " + dir_.string() + ": " + ec.message();
    return !ec;
  }
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                              std::string& error) override {
    return SqliteStore::Open((dir_ / "veinstrike.db").string(), migrations, error);
  }
  int64_t SchemaVersion(Store& store) override {
    return static_cast<SqliteStore&>(store).SchemaVersion();
  }

 private:
  std::filesystem::path dir_;
};

// Uses one server for all tests and asks it for a new database each time, which gives every test
// an empty one without starting a server again.
class PostgresEngine : public Engine {
 public:
  bool Fresh(std::string& error) override {
    auto& server = test_support::SharedPostgres();
    if (!server.running()) {
      // SetUp asserts on this result, so without a running server the PostgreSQL cases fail with
      // the server's own message instead of being skipped.
      error = server.error();
      return false;
    }
    std::string name = server.NewDatabase("store", error);
    url_ = server.url(name);
    // An empty name is how NewDatabase reports failure; the URL built from it is then not used,
    // because SetUp stops the test.
    return !name.empty();
  }
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations,
                              std::string& error) override {
    return PostgresStore::Open(url_, migrations, error);
  }
  int64_t SchemaVersion(Store& store) override {
    return static_cast<PostgresStore&>(store).SchemaVersion();
  }

 private:
  std::string url_;
};

// Runs each case below once per engine. The parameter picks the engine, SetUp gives it an empty
// database, and the tests then talk to Store alone, apart from the schema version, which they ask
// the engine for.
class StoreContract : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      engine = std::make_unique<PostgresEngine>();
    } else {
      engine = std::make_unique<SqliteEngine>();
    }
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
    // database being there.
    ASSERT_TRUE(engine->Fresh(error)) << error;
  }

  // Records a failure and returns null when the store does not open. ASSERT_TRUE cannot be used
  // here because it needs a function returning void, so callers that go on to use the store must
  // check the pointer themselves.
  std::unique_ptr<Store> Open(const std::vector<std::string>& migrations) {
    std::string error;
    auto store = engine->Open(migrations, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  // Adds account 123, which the score tests need because a score without an account is refused.
  std::unique_ptr<Store> OpenWithAccount() {
    auto store = Open(StandardMigrations());
    if (store) {
      EXPECT_EQ(store->CreateAccount({"123", "hash", "User_123"}, 1), StoreStatus::Ok);
    }
    return store;
  }
  // The store is closed on return, so each call is a full start on whatever the previous one left
  // in the database. A failed open gives -1, which matches no real version.
  int64_t VersionAfterOpen(const std::vector<std::string>& migrations) {
    auto store = Open(migrations);
    return store ? engine->SchemaVersion(*store) : -1;
  }

  std::unique_ptr<Engine> engine;
};

// BLOB is not a PostgreSQL type, so this migration also shows that the PostgreSQL store adapts the
// shared SQL to its engine.
std::vector<std::string> WithExtraTable() {
  std::vector<std::string> more = StandardMigrations();
  more.push_back("CREATE TABLE extra (x INTEGER, b BLOB)");
  return more;
}

// The schema version equals the number of migrations applied, so the expected values follow the
// list as it grows.
const int64_t kShipped = static_cast<int64_t>(StandardMigrations().size());

TEST_P(StoreContract, MigrationsRunOnceEach) {
  EXPECT_EQ(VersionAfterOpen(StandardMigrations()), kShipped);
  // Migration 1 creates tables without IF NOT EXISTS: running it twice would fail.
  EXPECT_EQ(VersionAfterOpen(StandardMigrations()), kShipped);
  // The database is already at kShipped, so the one added migration is all that runs here.
  EXPECT_EQ(VersionAfterOpen(WithExtraTable()), kShipped + 1);
  EXPECT_EQ(VersionAfterOpen(WithExtraTable()), kShipped + 1);
}

// Four opens race on one empty database. Since migration 1 fails when run twice, the starts must
// wait for each other, and the later ones must notice that the work is done.
TEST_P(StoreContract, ServersStartingTogetherMigrateOnce) {
  // Sized before the threads start: each thread writes its own element, and the vectors do not
  // move in memory meanwhile.
  std::vector<std::unique_ptr<Store>> stores(4);
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> starts;
  for (size_t i = 0; i < stores.size(); ++i)
    starts.emplace_back([&, i] { stores[i] = engine->Open(StandardMigrations(), errors[i]); });
  // The results may be read only after the joins, which make the threads' writes visible here.
  for (auto& t : starts) t.join();
  for (size_t i = 0; i < stores.size(); ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_EQ(engine->SchemaVersion(*stores[i]), kShipped);
  }
}

TEST_P(StoreContract, RefusesANewerDatabaseOrABrokenMigration) {
  // The returned store is dropped at once, which leaves a closed database one version ahead of the
  // standard list.
  Open(WithExtraTable());
  std::string error;
  EXPECT_FALSE(engine->Open(StandardMigrations(), error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  std::vector<std::string> more = WithExtraTable();
  // This is migration kShipped + 2 and the broken one is kShipped + 3, the number the error has to
  // name.
  more.push_back("CREATE TABLE good (x INTEGER)");
  more.push_back("THIS IS NOT SQL");
  EXPECT_FALSE(engine->Open(more, error));
  EXPECT_NE(error.find("migration " + std::to_string(kShipped + 3)), std::string::npos) << error;
  // The good migration before the broken one is rolled back with it.
  EXPECT_EQ(VersionAfterOpen(WithExtraTable()), kShipped + 1);
}

TEST_P(StoreContract, AccountsAreUniqueAndKeepTheirHashBytes) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->CreateAccount({"123", "other", "User_123"}, 2), StoreStatus::Duplicate);
  // The length is given because the text holds a zero byte, where a plain C string would end after
  // the first letter.
  std::string bytes("a\0b\xff\x80", 5);
  ASSERT_EQ(store->CreateAccount({"456", bytes, "User_456"}, 1767225600), StoreStatus::Ok);
  AccountRow row;
  ASSERT_EQ(store->FindAccount("456", row), StoreStatus::Ok);
  EXPECT_EQ(row.player_id, "456");
  EXPECT_EQ(row.secret_hash, bytes);
  EXPECT_EQ(row.display_name, "User_456");
  EXPECT_EQ(row.created_at, 1767225600);  // the score check counts from it
  ASSERT_EQ(store->FindAccount("123", row), StoreStatus::Ok);
  EXPECT_EQ(row.secret_hash, "hash");  // the duplicate changed nothing
  EXPECT_EQ(row.created_at, 1);
  EXPECT_EQ(store->FindAccount("789", row), StoreStatus::NotFound);
  EXPECT_TRUE(store->Ping());
}

TEST_P(StoreContract, BestKeepsTheFirstReachTime) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  StatRow row;
  ASSERT_EQ(store->PostBest("123", "Gold", 500, 10, 1, row), StoreStatus::Ok);
  EXPECT_EQ(row.display_name, "User_123");
  // A lower score is not an error: the call succeeds and hands back the best that stands, still
  // 500.
  EXPECT_EQ(store->PostBest("123", "Gold", 400, 20, 2, row), StoreStatus::Ok);
  EXPECT_EQ(row.value, 500);
  // An equal score keeps the earlier time and sequence number, so repeating a score does not cost
  // a player their place among ties.
  EXPECT_EQ(store->PostBest("123", "Gold", 500, 30, 3, row), StoreStatus::Ok);
  EXPECT_EQ(row.reached_at, 10);
  EXPECT_EQ(row.seq, 1);
  EXPECT_EQ(store->PostBest("123", "Gold", 600, 40, 4, row), StoreStatus::Ok);
  EXPECT_EQ(row.value, 600);
  EXPECT_EQ(row.reached_at, 40);
  EXPECT_EQ(row.seq, 4);
  ASSERT_EQ(store->PostBest("123", "Depth", 7, 50, 5, row), StoreStatus::Ok);
  // A score needs an account.
  EXPECT_EQ(store->PostBest("999", "Gold", 1, 1, 6, row), StoreStatus::Failed);

  std::vector<StatRow> all;
  ASSERT_EQ(store->AllStats("Gold", all), StoreStatus::Ok);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].player_id, "123");
  EXPECT_EQ(all[0].display_name, "User_123");
  EXPECT_EQ(all[0].value, 600);
  std::vector<StatRow> mine;
  ASSERT_EQ(store->PlayerStats("123", mine), StoreStatus::Ok);
  ASSERT_EQ(mine.size(), 2u);
  // Stats come back sorted by name, although Gold was posted first.
  EXPECT_EQ(mine[0].name, "Depth");
  EXPECT_EQ(mine[1].name, "Gold");
  EXPECT_EQ(mine[1].reached_at, 40);
  // A player without scores gets Ok and an emptied list, not NotFound; mine still held two rows
  // before this call.
  ASSERT_EQ(store->PlayerStats("456", mine), StoreStatus::Ok);
  EXPECT_TRUE(mine.empty());
}

// Eight threads post 100 to 800 at once. A store that read the old best and then wrote in two
// separate steps could let a lower value overwrite a higher one.
TEST_P(StoreContract, ConcurrentBestsKeepTheHighest) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  // Holds the threads until all are created, so that their posts really overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (int64_t i = 1; i <= 8; ++i)
    posters.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      StatRow row;
      // Each sends its own value, reached at its own time: the highest must win, in any order.
      EXPECT_EQ(store->PostBest("123", "Gold", i * 100, i, i, row), StoreStatus::Ok);
      // Others may have raised the best already, but it cannot be below what this thread just
      // posted.
      EXPECT_GE(row.value, i * 100);
    });
  go = true;
  for (auto& t : posters) t.join();
  std::vector<StatRow> mine;
  ASSERT_EQ(store->PlayerStats("123", mine), StoreStatus::Ok);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].value, 800);
  // Time and sequence number must come from the same post as the value: 800 was sent with 8 and 8.
  EXPECT_EQ(mine[0].reached_at, 8);
  EXPECT_EQ(mine[0].seq, 8);
}

TEST_P(StoreContract, SaveHistoryKeepsTheNewestFive) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  int64_t version = 0;
  for (int64_t v = 0; v < 7; ++v) {
    // The third argument is the version the writer believes is current, 0 for no save yet, and the
    // 5 is how many versions to keep.
    ASSERT_EQ(store->PutSave("123", "mysave", v, std::string(10 + v, 'x'), 100 + v, 5, version),
              StoreStatus::Ok);
    EXPECT_EQ(version, v + 1);
  }
  std::vector<SaveVersion> versions;
  ASSERT_EQ(store->SaveVersions("123", "mysave", versions), StoreStatus::Ok);
  ASSERT_EQ(versions.size(), 5u);
  // The last write had v = 6: 10 + 6 = 16 bytes, saved at 100 + 6 = 106, stored as version 7.
  // Keeping five leaves 7 down to 3, newest first.
  EXPECT_EQ(versions.front().version, 7);
  EXPECT_EQ(versions.front().size, 16);
  EXPECT_EQ(versions.front().saved_at, 106);
  EXPECT_EQ(versions.back().version, 3);
  SaveRow save;
  ASSERT_EQ(store->GetSave("123", "mysave", save), StoreStatus::Ok);
  EXPECT_EQ(save.version, 7);
  EXPECT_EQ(save.data, std::string(16, 'x'));
  // An unknown save has an empty history and Ok, while GetSave answers NotFound for it.
  ASSERT_EQ(store->SaveVersions("123", "other", versions), StoreStatus::Ok);
  EXPECT_TRUE(versions.empty());
}

TEST_P(StoreContract, StaleVersionWritesNothing) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  int64_t version = 0;
  ASSERT_EQ(store->PutSave("123", "mysave", 0, "one", 1, 5, version), StoreStatus::Ok);
  // With version 1 stored, 0 is behind and 2 and 7 are ahead; a version from the future is refused
  // just like an old one. The output then holds the stored version, so the writer learns what it
  // collided with.
  for (int64_t stale : {0, 2, 7}) {
    EXPECT_EQ(store->PutSave("123", "mysave", stale, "two", 2, 5, version), StoreStatus::Conflict);
    EXPECT_EQ(version, 1);
  }
  SaveRow save;
  ASSERT_EQ(store->GetSave("123", "mysave", save), StoreStatus::Ok);
  EXPECT_EQ(save.data, "one");
  EXPECT_EQ(store->GetSave("123", "other", save), StoreStatus::NotFound);
  // Empty bytes are a save too, and every byte value survives.
  ASSERT_EQ(store->PutSave("123", "empty", 0, "", 1, 5, version), StoreStatus::Ok);
  ASSERT_EQ(store->GetSave("123", "empty", save), StoreStatus::Ok);
  EXPECT_EQ(save.data, "");
  std::string bytes;
  // Covers zero bytes, quotes and bytes that are not valid UTF-8, which a text column or a C
  // string would damage.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  ASSERT_EQ(store->PutSave("123", "bytes", 0, bytes, 1, 5, version), StoreStatus::Ok);
  ASSERT_EQ(store->GetSave("123", "bytes", save), StoreStatus::Ok);
  EXPECT_EQ(save.data, bytes);
}

// Two servers on one database, four writers each, all sending the same expected version.
TEST_P(StoreContract, WritersRacingOnOneVersionHaveOneWinner) {
  auto first = OpenWithAccount();
  auto second = Open(StandardMigrations());
  ASSERT_TRUE(first && second);
  constexpr int kWriters = 8;
  for (int64_t round = 0; round < 10; ++round) {
    std::atomic<bool> go{false};
    std::vector<StoreStatus> results(kWriters);
    std::vector<int64_t> versions(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] {
        // Odd writers use the second store, so the race runs between two open stores as well as
        // between threads of one.
        Store& store = i % 2 ? *second : *first;
        while (!go) std::this_thread::yield();
        // Each round starts from the version the previous one left: round 0 expects no save, round
        // 1 expects version 1.
        results[i] = store.PutSave("123", "mysave", round, "writer" + std::to_string(i), round, 5,
                                   versions[i]);
      });
    go = true;
    for (auto& t : writers) t.join();
    int winner = -1;
    for (int i = 0; i < kWriters; ++i) {
      if (results[i] == StoreStatus::Ok) {
        EXPECT_EQ(winner, -1) << "a second winner in round " << round;
        winner = i;
      } else {
        // Losing must show up as Conflict. A lock timeout or an aborted transaction that leaked
        // out as Failed would break this.
        EXPECT_EQ(results[i], StoreStatus::Conflict) << "round " << round;
      }
      // The same number for both sides: the winner gets its new version, and the losers get the
      // version that beat them.
      EXPECT_EQ(versions[i], round + 1);
    }
    ASSERT_NE(winner, -1) << "no winner in round " << round;
    SaveRow save;
    ASSERT_EQ(second->GetSave("123", "mysave", save), StoreStatus::Ok);
    EXPECT_EQ(save.version, round + 1);
    // The stored bytes must belong to the writer that was told Ok, not to one that was told
    // Conflict.
    EXPECT_EQ(save.data, "writer" + std::to_string(winner));
  }
  std::vector<SaveVersion> versions;
  ASSERT_EQ(first->SaveVersions("123", "mysave", versions), StoreStatus::Ok);
  // Ten versions were written across the rounds and the limit of five held under the races.
  EXPECT_EQ(versions.size(), 5u);
}

// An operator's changes: each logs a board change, a banned account's score leaves AllStats, and
// a reset score may go down and sorts after every earlier sequence number.
TEST_P(StoreContract, OperatorChangesAreLoggedForTheBoard) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  ASSERT_EQ(store->CreateAccount({"456", "hash", "User_456"}, 1), StoreStatus::Ok);
  StatRow row;
  ASSERT_EQ(store->PostBest("123", "Gold", 500, 10, 7, row), StoreStatus::Ok);
  ASSERT_EQ(store->PostBest("456", "Gold", 400, 11, 8, row), StoreStatus::Ok);
  // Starts at a value the store would not return, so the 0 below shows that the output was really
  // written.
  int64_t last = -1;
  std::vector<std::string> changed;
  ASSERT_EQ(store->BoardChanges(0, changed, last), StoreStatus::Ok);
  // Ordinary posts are not logged; the log is for changes made by an operator.
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(last, 0);

  ASSERT_EQ(store->SetBanned("123", true, 100), StoreStatus::Ok);
  AccountRow account;
  ASSERT_EQ(store->FindAccount("123", account), StoreStatus::Ok);
  EXPECT_TRUE(account.banned);
  std::vector<StatRow> all;
  ASSERT_EQ(store->AllStats("Gold", all), StoreStatus::Ok);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].player_id, "456");
  ASSERT_EQ(store->SetBanned("123", false, 101), StoreStatus::Ok);
  ASSERT_EQ(store->AllStats("Gold", all), StoreStatus::Ok);
  // The ban hid the score without deleting it, so lifting the ban brings it back.
  EXPECT_EQ(all.size(), 2u);

  // Unlike PostBest this may lower a score, here from 400 to 3.
  ASSERT_EQ(store->SetStat("456", "Gold", 3, 5'000'000), StoreStatus::Ok);
  std::vector<StatRow> mine;
  ASSERT_EQ(store->PlayerStats("456", mine), StoreStatus::Ok);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].value, 3);
  EXPECT_EQ(mine[0].reached_at, 5'000'000);
  // One more than the highest sequence number posted above, which was 8 on the other account's
  // score.
  EXPECT_EQ(mine[0].seq, 9);
  ASSERT_EQ(store->RemoveStat("123", "Gold", 102), StoreStatus::Ok);
  ASSERT_EQ(store->PlayerStats("123", mine), StoreStatus::Ok);
  EXPECT_TRUE(mine.empty());

  ASSERT_EQ(store->BoardChanges(0, changed, last), StoreStatus::Ok);
  // Ban, lifted ban, new score and removed score, in the order they happened. A player appears
  // once per change, so the reader must expect repeats.
  EXPECT_EQ(changed, (std::vector<std::string>{"123", "123", "456", "123"}));
  EXPECT_EQ(last, 4);
  // Entries are numbered from 1, and the argument is the last one already seen: asking from 2
  // returns entries 3 and 4.
  ASSERT_EQ(store->BoardChanges(2, changed, last), StoreStatus::Ok);
  EXPECT_EQ(changed, (std::vector<std::string>{"456", "123"}));
  ASSERT_EQ(store->BoardChanges(4, changed, last), StoreStatus::Ok);
  EXPECT_TRUE(changed.empty());
  // With nothing new, last stays at 4, so a reader can pass it back as the next starting point.
  EXPECT_EQ(last, 4);

  // Nothing to change changes nothing and logs nothing.
  EXPECT_EQ(store->SetBanned("999", true, 103), StoreStatus::NotFound);
  // The score was already removed above, so a second removal finds nothing.
  EXPECT_EQ(store->RemoveStat("123", "Gold", 103), StoreStatus::NotFound);
  EXPECT_EQ(store->SetStat("999", "Gold", 1, 1), StoreStatus::NotFound);
  ASSERT_EQ(store->BoardChanges(4, changed, last), StoreStatus::Ok);
  EXPECT_TRUE(changed.empty());

  int64_t version = 0;
  // Written out of order, and alpha twice, so the list below shows that names are sorted and
  // appear once however many versions exist.
  ASSERT_EQ(store->PutSave("456", "zeta", 0, "z", 1, 5, version), StoreStatus::Ok);
  ASSERT_EQ(store->PutSave("456", "alpha", 0, "a", 1, 5, version), StoreStatus::Ok);
  ASSERT_EQ(store->PutSave("456", "alpha", 1, "b", 1, 5, version), StoreStatus::Ok);
  std::vector<std::string> names;
  ASSERT_EQ(store->SaveNames("456", names), StoreStatus::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta"}));
}

TEST_P(StoreContract, MetaRecordsKeepBytesAndAccountsAreCounted) {
  auto store = Open(StandardMigrations());
  ASSERT_TRUE(store);
  int64_t accounts = -1;
  ASSERT_EQ(store->CountAccounts(accounts), StoreStatus::Ok);
  EXPECT_EQ(accounts, 0);
  std::string value;
  EXPECT_EQ(store->ReadMeta("key_fingerprint", value), StoreStatus::NotFound);
  // 14 counts the leading zero byte, the 0xff byte, the space and the 11 letters; without it the
  // string would be empty.
  const std::string bytes("\0\xff fingerprint", 14);
  ASSERT_EQ(store->WriteMeta("key_fingerprint", bytes), StoreStatus::Ok);
  ASSERT_EQ(store->WriteMeta("other", "x"), StoreStatus::Ok);
  ASSERT_EQ(store->ReadMeta("key_fingerprint", value), StoreStatus::Ok);
  EXPECT_EQ(value, bytes);
  ASSERT_EQ(store->WriteMeta("other", "y"), StoreStatus::Ok);  // replaced
  ASSERT_EQ(store->ReadMeta("other", value), StoreStatus::Ok);
  EXPECT_EQ(value, "y");
  ASSERT_EQ(store->CreateAccount({"123", "hash", "User_123"}, 1), StoreStatus::Ok);
  ASSERT_EQ(store->CountAccounts(accounts), StoreStatus::Ok);
  EXPECT_EQ(accounts, 1);
}

TEST_P(StoreContract, TransferCodesAreUsedOnceBeforeTheyExpire) {
  auto store = OpenWithAccount();
  ASSERT_TRUE(store);
  ASSERT_EQ(store->CreateAccount({"456", "hash", "User_456"}, 1), StoreStatus::Ok);
  ASSERT_EQ(store->PutTransferCode("123", "first", 100), StoreStatus::Ok);
  // A new code replaces the account's earlier one; another account cannot take the same hash.
  ASSERT_EQ(store->PutTransferCode("123", "second", 100), StoreStatus::Ok);
  // The refusal matters because a code is redeemed without naming an account, so one hash must
  // lead to one player.
  EXPECT_EQ(store->PutTransferCode("456", "second", 100), StoreStatus::Duplicate);
  ASSERT_EQ(store->PutTransferCode("456", "late", 50), StoreStatus::Ok);
  AccountRow row;
  EXPECT_EQ(store->RedeemTransferCode("first", 10, "new", row), StoreStatus::NotFound);
  // The expiry second itself is already too late: a code that runs to 50 is refused at 50, while
  // the one that runs to 100 still works at 99 below.
  EXPECT_EQ(store->RedeemTransferCode("late", 50, "new", row), StoreStatus::Expired);
  EXPECT_EQ(store->RedeemTransferCode("late", 60, "new", row), StoreStatus::Expired);
  ASSERT_EQ(store->FindAccount("456", row), StoreStatus::Ok);
  EXPECT_EQ(row.secret_hash, "hash");
  // Failed attempts leave both the secret and the token generation alone.
  EXPECT_EQ(row.token_generation, 0);

  ASSERT_EQ(store->RedeemTransferCode("second", 99, "new", row), StoreStatus::Ok);
  EXPECT_EQ(row.player_id, "123");
  EXPECT_EQ(row.display_name, "User_123");
  // Redeeming raises the generation from 0 to 1 along with replacing the secret, and returns the
  // updated row.
  EXPECT_EQ(row.token_generation, 1);
  // Success consumes the code, so a second try does not find it although it has not expired.
  EXPECT_EQ(store->RedeemTransferCode("second", 99, "newer", row), StoreStatus::NotFound);
  ASSERT_EQ(store->FindAccount("123", row), StoreStatus::Ok);
  EXPECT_EQ(row.secret_hash, "new");
  EXPECT_EQ(row.token_generation, 1);
}

// Two servers redeeming one code at once: one account change, one winner.
TEST_P(StoreContract, RacingRedemptionsOfOneCodeHaveOneWinner) {
  auto first = OpenWithAccount();
  auto second = Open(StandardMigrations());
  ASSERT_TRUE(first && second);
  for (int round = 0; round < 5; ++round) {
    std::string code = "code" + std::to_string(round);
    // Each round needs a new code because the previous one was used up.
    ASSERT_EQ(first->PutTransferCode("123", code, 100), StoreStatus::Ok);
    std::atomic<bool> go{false};
    std::vector<StoreStatus> results(8);
    std::vector<std::thread> redeemers;
    for (int i = 0; i < 8; ++i)
      redeemers.emplace_back([&, i] {
        Store& store = i % 2 ? *second : *first;
        AccountRow row;
        while (!go) std::this_thread::yield();
        results[i] = store.RedeemTransferCode(code, 1, "secret" + std::to_string(i), row);
      });
    go = true;
    for (auto& t : redeemers) t.join();
    int winners = 0;
    for (StoreStatus s : results) {
      winners += s == StoreStatus::Ok;
      // Losers see a code that is gone, as if it had never existed; a Failed from clashing
      // transactions is not accepted.
      EXPECT_TRUE(s == StoreStatus::Ok || s == StoreStatus::NotFound);
    }
    EXPECT_EQ(winners, 1) << "round " << round;
    AccountRow row;
    ASSERT_EQ(first->FindAccount("123", row), StoreStatus::Ok);
    // One step per round: two redemptions getting through would raise the generation twice, even
    // if just one reported success.
    EXPECT_EQ(row.token_generation, round + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreContract, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // The engine name becomes the end of the test name, as in
                           // MigrationsRunOnceEach/postgres, which allows running one engine by
                           // filter. GoogleTest accepts only letters, digits and underscores here.
                           return info.param;
                         });

}  // namespace
}  // namespace vs_server
