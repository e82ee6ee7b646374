/*
 * Seeds a database, or a pair of CSV files, in a temporary directory and then reads the result
 * back the way a server would. The fixture prepares one set of keys and one plan; seeding and the
 * account service must use the same keys, or the listed secrets and tokens would not match. The
 * SQLite case goes on to load the board and register a new guest, to show that seeded and new
 * players can share a store.
 */
#include "seed.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rank_index.h"
#include "services.h"
#include "sqlite_store.h"

namespace vs_server {
namespace {

class Seeded : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("vs_seed_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Key master{};
    randombytes_buf(master.data(), master.size());
    keys = DeriveKeys(master);
    plan.players = 120;
    plan.listed = 3;
    plan.created_at = UnixSeconds();
    // An hour ahead, so the listed tokens are still valid when the test authenticates with them.
    plan.token_expires_at = plan.created_at + 3600;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  ServerKeys keys;
  SeedPlan plan;
};

// The point of seeding: the listed players sign in and act with the listed tokens exactly as
// registered ones do, and the board holds every seeded player.
TEST_F(Seeded, ListedPlayersSignInAndTheBoardHoldsEveryone) {
  std::ostringstream listing;
  std::string error, path = (dir / "veinstrike.db").string();
  ASSERT_TRUE(SeedSqlite(path, keys, plan, listing, error)) << error;
  auto store = SqliteStore::Open(path, StandardMigrations(), error);
  ASSERT_TRUE(store) << error;
  Accounts accounts(*store, keys, 60);
  std::istringstream lines(listing.str());
  std::string id, secret, token, signed_in, owner;
  int listed = 0;
  while (lines >> id >> secret >> token) {
    ++listed;
    EXPECT_EQ(accounts.SignIn(id, secret, signed_in), Outcome::Ok) << id;
    EXPECT_EQ(accounts.Authenticate(token, owner), Outcome::Ok);
    EXPECT_EQ(owner, id);
  }
  EXPECT_EQ(listed, 3);
  // The read that ends the loop leaves id as it was, so this tries the last listed player with a
  // wrong secret of the usual length.
  EXPECT_EQ(accounts.SignIn(id, std::string(64, '0'), signed_in), Outcome::BadCredentials);

  RankIndex ranks;
  Stats stats(*store, ranks);
  ASSERT_TRUE(stats.Load());
  int64_t total = 0;
  ASSERT_TRUE(ranks.Total(total));
  EXPECT_EQ(total, 120);
  // Registered ids stay clear of the seeded ones, and new scores follow the seeded sequence.
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  int64_t best = 0;
  ASSERT_EQ(stats.Post(guest.player_id, kGold, 2999999, best), Outcome::Ok);
  std::optional<int64_t> place;
  ASSERT_TRUE(ranks.Position(guest.player_id, place));
  ASSERT_TRUE(place);
  // Position counts from 0, so the guest's score has to rank above all 120 seeded ones.
  EXPECT_EQ(*place, 0);
}

TEST_F(Seeded, CsvRowsMatchTheSchemaColumns) {
  std::ostringstream listing;
  std::string error;
  plan.players = 2;
  ASSERT_TRUE(SeedCsv(dir.string(), keys, plan, listing, error)) << error;
  std::ifstream accounts(dir / "accounts.csv"), stats(dir / "stats.csv");
  std::string a, s;
  ASSERT_TRUE(std::getline(accounts, a));
  ASSERT_TRUE(std::getline(stats, s));
  // player_id, secret_hash as bytea hex of 32 bytes, display_name, created_at
  EXPECT_EQ(a.rfind("100000000000,\\x", 0), 0u) << a;
  // The id, the comma and \x take 12 + 1 + 2 = 15 characters, and 32 hash bytes take 64 hex
  // digits.
  EXPECT_EQ(a.find(",User_100000000000,"), 15u + 64u) << a;
  EXPECT_EQ(s.rfind("100000000000,Gold,", 0), 0u) << s;
  // Four commas separate five columns.
  EXPECT_EQ(std::count(s.begin(), s.end(), ','), 4);
  EXPECT_TRUE(SeedCsv((dir / "missing").string(), keys, plan, listing, error) == false);
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace vs_server
