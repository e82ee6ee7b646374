// The rank contract, run against the in-process index and against Redis: the same order, the
// same pages and places, whichever the server uses.
#include "ranks.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "../support/redis_process.h"
#include "rank_index.h"
#include "redis_ranks.h"

namespace vs_server {
namespace {

using test_support::RedisProcess;

std::vector<std::string> Ids(const std::vector<RankEntry>& page) {
  std::vector<std::string> ids;
  for (const RankEntry& e : page) ids.push_back(e.player_id);
  return ids;
}

// One Redis for the whole binary; each test keeps to keys of its own.
RedisProcess& SharedRedis() {
  static RedisProcess redis;
  return redis;
}

std::string UniquePrefix() {
  static int counter = 0;
  return "test" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ":";
}

class RanksContract : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "redis") {
      if (const char* missing = RedisProcess::Missing()) FAIL() << missing;
      ASSERT_TRUE(SharedRedis().running());
      RedisAddress address;
      std::string error;
      ASSERT_TRUE(ParseRedisUrl(SharedRedis().url(), address, error)) << error;
      pool = std::make_unique<RedisPool>(address);
      prefix = UniquePrefix();
      ranks = Open();
    } else {
      ranks = std::make_unique<RankIndex>();
    }
    ASSERT_TRUE(ranks->Load({}));
    // b and c tie on value; c reached it first. d and e tie on value and time; seq decides.
    Set("a", 500, 10, 1);
    Set("b", 300, 20, 2);
    Set("c", 300, 15, 3);
    Set("d", 100, 30, 5);
    Set("e", 100, 30, 4);
  }
  std::unique_ptr<Ranks> Open() { return std::make_unique<RedisRanks>(*pool, prefix); }
  void Set(const std::string& id, int64_t value, int64_t reached_at, int64_t seq) {
    ASSERT_TRUE(ranks->Set(id, "User_" + id, value, reached_at, seq));
  }
  std::vector<RankEntry> Page(int64_t start, int64_t count) {
    std::vector<RankEntry> page;
    EXPECT_TRUE(ranks->Page(start, count, page));
    return page;
  }
  std::vector<RankEntry> Around(const std::string& id, int64_t count) {
    std::vector<RankEntry> page;
    EXPECT_TRUE(ranks->Around(id, count, page));
    return page;
  }
  std::optional<int64_t> Position(const std::string& id) {
    std::optional<int64_t> position;
    EXPECT_TRUE(ranks->Position(id, position));
    return position;
  }
  int64_t Total() {
    int64_t total = -1;
    EXPECT_TRUE(ranks->Total(total));
    return total;
  }

  std::unique_ptr<RedisPool> pool;
  std::string prefix;
  std::unique_ptr<Ranks> ranks;
};

TEST_P(RanksContract, HigherFirstThenEarlierThenSequence) {
  EXPECT_EQ(Ids(Page(0, 10)), (std::vector<std::string>{"a", "c", "b", "e", "d"}));
  EXPECT_EQ(Total(), 5);
  auto page = Page(1, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].position, 1);
  EXPECT_EQ(page[0].display_name, "User_c");
  EXPECT_EQ(page[0].value, 300);
  EXPECT_EQ(page[1].position, 2);
  EXPECT_TRUE(Page(5, 10).empty());
  EXPECT_TRUE(Page(-1, 10).empty());
  EXPECT_TRUE(Page(0, 0).empty());
}

TEST_P(RanksContract, PositionAndAroundFollowUpdates) {
  EXPECT_EQ(Position("b"), 2);
  Set("b", 600, 40, 6);
  EXPECT_EQ(Position("b"), 0);
  EXPECT_EQ(Position("a"), 1);
  EXPECT_EQ(Total(), 5);
  // A lower value never moves a best down.
  Set("b", 50, 50, 7);
  EXPECT_EQ(Position("b"), 0);
  EXPECT_EQ(Page(0, 1).front().value, 600);
  EXPECT_EQ(Ids(Around("c", 2)), (std::vector<std::string>{"c", "e"}));
  EXPECT_EQ(Around("d", 5).front().position, 4);
  EXPECT_EQ(Around("d", 5).size(), 1u);
  EXPECT_FALSE(Position("nobody").has_value());
  EXPECT_TRUE(Around("nobody", 5).empty());
}

// An operator's removal takes the player off; a later Set puts it back even below its old best.
TEST_P(RanksContract, RemovedPlayersLeaveAndCanComeBackLower) {
  ASSERT_TRUE(ranks->Remove("b"));
  ASSERT_TRUE(ranks->Remove("nobody"));
  EXPECT_FALSE(Position("b").has_value());
  EXPECT_EQ(Total(), 4);
  Set("b", 1, 60, 8);
  EXPECT_EQ(Position("b"), 4);
  EXPECT_EQ(Total(), 5);
}

TEST_P(RanksContract, LoadBuildsTheSameOrderAsSets) {
  // Large reach times and sequences, and more rows than one batch, keep their order.
  std::vector<StatRow> rows;
  for (int i = 0; i < 1200; ++i)
    rows.push_back(StatRow{std::to_string(100000 + i), "User_" + std::to_string(i), "Gold", i % 7,
                           1'700'000'000'000'000 + (i % 3), 9'000'000'000 - i});
  std::unique_ptr<Ranks> loaded;
  if (pool) {
    prefix = UniquePrefix();
    loaded = Open();
  } else {
    loaded = std::make_unique<RankIndex>();
  }
  ASSERT_TRUE(loaded->Load(rows));
  RankIndex expected;
  for (const StatRow& r : rows)
    expected.Set(r.player_id, r.display_name, r.value, r.reached_at, r.seq);
  std::vector<RankEntry> want, got;
  ASSERT_TRUE(expected.Page(0, 2000, want));
  ASSERT_TRUE(loaded->Page(0, 2000, got));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].player_id, want[i].player_id) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
    EXPECT_EQ(got[i].display_name, want[i].display_name) << i;
  }
  std::optional<int64_t> place;
  ASSERT_TRUE(loaded->Position(want[777].player_id, place));
  EXPECT_EQ(place, 777);
}

INSTANTIATE_TEST_SUITE_P(Both, RanksContract, testing::Values("memory", "redis"),
                         [](const auto& info) { return std::string(info.param); });

// What only Redis has: a set that outlives a process, several processes, and a server that can
// go away.
class RedisRanksTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = RedisProcess::Missing()) FAIL() << missing;
    redis = std::make_unique<RedisProcess>();
    ASSERT_TRUE(redis->running());
    RedisAddress address;
    std::string error;
    ASSERT_TRUE(ParseRedisUrl(redis->url(), address, error)) << error;
    pool = std::make_unique<RedisPool>(address, 500);
  }
  std::vector<std::string> Top(Ranks& ranks) {
    std::vector<RankEntry> page;
    EXPECT_TRUE(ranks.Page(0, 100, page));
    return Ids(page);
  }
  static StatRow Row(const std::string& id, int64_t value, int64_t at) {
    return StatRow{id, "User_" + id, "Gold", value, at, at};
  }
  std::unique_ptr<RedisProcess> redis;
  std::unique_ptr<RedisPool> pool;
};

TEST_F(RedisRanksTest, ARestartKeepsAReadySetAndRebuildsAStaleOne) {
  RedisRanks first(*pool, "g:");
  ASSERT_TRUE(first.Load({Row("1", 10, 1), Row("2", 20, 2)}));
  ASSERT_TRUE(first.Set("3", "User_3", 30, 3, 3));
  // A second process starting later keeps what is there (its rows may be older than Redis).
  RedisRanks second(*pool, "g:");
  ASSERT_TRUE(second.Load({Row("1", 10, 1)}));
  EXPECT_EQ(Top(second), (std::vector<std::string>{"3", "2", "1"}));
  // Marked stale: reads refuse rather than answer from a set that may be missing rows, and the
  // next load rebuilds from the rows alone.
  ASSERT_FALSE(IsError(pool->Command({"DEL", "g:ready"})));
  std::vector<RankEntry> page;
  EXPECT_FALSE(second.Page(0, 10, page));
  int64_t total = 0;
  EXPECT_FALSE(second.Total(total));
  ASSERT_TRUE(second.Load({Row("1", 10, 1), Row("4", 5, 4)}));
  EXPECT_EQ(Top(first), (std::vector<std::string>{"1", "4"}));
}

TEST_F(RedisRanksTest, AStaleSetRebuildsItselfFromTheStoreRows) {
  RedisRanks ranks(*pool, "g:");
  ASSERT_TRUE(ranks.Load({Row("1", 10, 1)}));
  int fetched = 0;
  ranks.load_rows = [&](std::vector<StatRow>& rows) {
    ++fetched;
    rows = {Row("1", 10, 1), Row("2", 50, 2)};
    return true;
  };
  ASSERT_FALSE(IsError(pool->Command({"FLUSHALL"})));  // Redis restarted empty
  EXPECT_EQ(Top(ranks), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(Top(ranks), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(fetched, 1);
}

TEST_F(RedisRanksTest, TwoProcessesRacingNeverLowerABest) {
  RedisRanks setup(*pool, "g:");
  ASSERT_TRUE(setup.Load({}));
  // Each "process" posts rising values for the same players, interleaved with the other's
  // stale lower ones; the script keeps the highest whatever the order of arrival.
  auto post = [&](int offset) {
    RedisPool own(RedisAddress{"127.0.0.1", redis->port()});
    RedisRanks ranks(own, "g:");
    for (int v = 0; v < 300; ++v)
      for (int p = 0; p < 4; ++p)
        ranks.Set(std::to_string(p), "User", (v + offset) % 300, v, v * 8 + offset);
  };
  std::thread a(post, 0), b(post, 150);
  a.join();
  b.join();
  std::vector<RankEntry> page;
  ASSERT_TRUE(setup.Page(0, 10, page));
  ASSERT_EQ(page.size(), 4u);
  for (const RankEntry& e : page) EXPECT_EQ(e.value, 299) << e.player_id;
}

TEST_F(RedisRanksTest, AnUnreachableRedisFailsThenCatchesUp) {
  RedisRanks ranks(*pool, "g:");
  ASSERT_TRUE(ranks.Load({}));
  ASSERT_TRUE(ranks.Set("1", "User_1", 10, 1, 1));
  int port = redis->port();
  redis->Stop();
  std::vector<RankEntry> page;
  std::optional<int64_t> place;
  int64_t total = 0;
  EXPECT_FALSE(ranks.Set("2", "User_2", 20, 2, 2));
  EXPECT_FALSE(ranks.Page(0, 10, page));
  EXPECT_FALSE(ranks.Position("1", place));
  EXPECT_FALSE(ranks.Total(total));
  // Back on the same address, and empty: the missed best is replayed before the next one...
  RedisProcess again(port);
  ASSERT_TRUE(again.running());
  ASSERT_TRUE(ranks.Set("3", "User_3", 30, 3, 3));
  RedisReply size = pool->Command({"ZCARD", "g:order"});
  ASSERT_FALSE(IsError(size));
  EXPECT_EQ(size->integer, 2);
  // ...and reads, finding no ready mark, rebuild from the store before they answer.
  ranks.load_rows = [](std::vector<StatRow>& rows) {
    rows = {Row("1", 10, 1), Row("2", 20, 2), Row("3", 30, 3)};
    return true;
  };
  EXPECT_EQ(Top(ranks), (std::vector<std::string>{"3", "2", "1"}));
}

TEST(RedisUrl, Forms) {
  RedisAddress a;
  std::string error;
  ASSERT_TRUE(ParseRedisUrl("redis://10.0.0.5:6380/3", a, error)) << error;
  EXPECT_EQ(a.host, "10.0.0.5");
  EXPECT_EQ(a.port, 6380);
  EXPECT_EQ(a.db, 3);
  ASSERT_TRUE(ParseRedisUrl("redis://cache", a, error)) << error;
  EXPECT_EQ(a.port, 6379);
  EXPECT_EQ(a.db, 0);
  for (const char* bad : {"", "redis://", "http://h:1", "redis://h:0", "redis://h:1/16"})
    EXPECT_FALSE(ParseRedisUrl(bad, a, error)) << bad;
}

}  // namespace
}  // namespace vs_server
