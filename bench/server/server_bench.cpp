// The server's hot paths without the network: the rank index at a large player count, token
// checks, and the store's writes (each one a synchronous commit).
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "rank_index.h"
#include "redis_process.h"
#include "redis_ranks.h"
#include "sqlite_store.h"
#include "store_bench.h"
#include "tokens.h"

namespace vs_server {
namespace {

// The fixed seed gives the same board on every run. Ids are "0" to players - 1, and scores fall in
// 0 to 2999999; BM_RankSet relies on that upper end.
void Fill(RankIndex& index, int players) {
  std::mt19937 random(1);
  for (int i = 0; i < players; ++i)
    index.Set(std::to_string(i), "User_" + std::to_string(i), random() % 3000000, i, i);
}

// Measures the update of a player already on the board who moves to first place. With 10000
// players the first write has value 3000001 and seq 10001, both above anything Fill stored (at
// most 2999999 and 9999), and both keep rising.
void BM_RankSet(benchmark::State& state) {
  RankIndex index;
  int players = static_cast<int>(state.range(0));
  Fill(index, players);
  std::mt19937 random(2);
  int64_t value = 3000000, seq = players;
  for (auto _ : state) {
    ++value;
    ++seq;
    // The modulo keeps the id within those Fill added, so the board never grows and the player
    // count stays the one in the benchmark's name.
    index.Set(std::to_string(random() % players), "User", value, seq, seq);
  }
}
BENCHMARK(BM_RankSet)->Arg(10000)->Arg(100000)->Arg(1000000);

// Looks up random players that are all on the board, so no iteration times a miss. Drawing the
// number and building the id string are part of the measured time.
void BM_RankPosition(benchmark::State& state) {
  RankIndex index;
  int players = static_cast<int>(state.range(0));
  Fill(index, players);
  std::mt19937 random(3);
  std::optional<int64_t> position;
  for (auto _ : state) {
    index.Position(std::to_string(random() % players), position);
    // Without this the compiler could drop work whose result nothing reads.
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(BM_RankPosition)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_RankTop50(benchmark::State& state) {
  RankIndex index;
  Fill(index, static_cast<int>(state.range(0)));
  // The page lives outside the loop, so its memory can be reused from one iteration to the next.
  std::vector<RankEntry> page;
  for (auto _ : state) {
    index.Page(0, 50, page);
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_RankTop50)->Arg(10000)->Arg(100000)->Arg(1000000);

// The same operations against a local Redis (one connection, one round trip each), at a size
// where a scan would show.
class RedisBench : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    if (const char* missing = test_support::RedisProcess::Missing())
      return state.SkipWithError(missing);
    // The statics outlive a single run: the first SetUp starts Redis and loads the board, and
    // later runs find `redis` set and go straight to their loop.
    if (!redis) {
      redis = std::make_unique<test_support::RedisProcess>();
      std::string error;
      RedisAddress address;
      if (!redis->running() || !ParseRedisUrl(redis->url(), address, error))
        return state.SkipWithError("redis-server did not start");
      pool = std::make_unique<RedisPool>(address);
      ranks = std::make_unique<RedisRanks>(*pool, "bench:");
      std::vector<StatRow> rows;
      // Same seed, range and order of draws as Fill, so these scores equal those of the in-process
      // index at 100000 players and the two figures can be compared.
      std::mt19937 random(1);
      for (int i = 0; i < kPlayers; ++i)
        rows.push_back(StatRow{std::to_string(i), "User_" + std::to_string(i), "Gold",
                               static_cast<int64_t>(random() % 3000000), i, i});
      if (!ranks->Load(rows)) return state.SkipWithError("load failed");
    }
  }
  static constexpr int kPlayers = 100000;
  // Destruction runs in reverse order of declaration: ranks, then the pool, then the Redis
  // process. Keep this order, or the server would go before the connections to it.
  static inline std::unique_ptr<test_support::RedisProcess> redis;
  static inline std::unique_ptr<RedisPool> pool;
  static inline std::unique_ptr<RedisRanks> ranks;
};

// BM_RankSet builds a new index per call; this one writes into the shared board, so benchmarks
// that run later read a board that holds its scores.
BENCHMARK_F(RedisBench, Set)(benchmark::State& state) {
  std::mt19937 random(2);
  int64_t value = 3000000, seq = kPlayers;
  for (auto _ : state) {
    ++value;
    ++seq;
    if (!ranks->Set(std::to_string(random() % kPlayers), "User", value, seq, seq))
      return state.SkipWithError("set failed");
  }
}

// Every iteration checks the result, so a lost connection stops the run instead of being timed as
// a quick answer.
BENCHMARK_F(RedisBench, Position)(benchmark::State& state) {
  std::mt19937 random(3);
  std::optional<int64_t> position;
  for (auto _ : state)
    if (!ranks->Position(std::to_string(random() % kPlayers), position))
      return state.SkipWithError("position failed");
}

BENCHMARK_F(RedisBench, Top50)(benchmark::State& state) {
  std::vector<RankEntry> page;
  for (auto _ : state)
    if (!ranks->Page(0, 50, page)) return state.SkipWithError("page failed");
}

void BM_TokenVerify(benchmark::State& state) {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) return state.SkipWithError("sodium");
  TokenSigner signer;
  signer.hmac_key.fill(5);
  // Signed once, ahead of the loop: the figure is for Verify alone, on the same token each time.
  std::string token = signer.Sign("4821937", 2000000000);
  std::string id;
  for (auto _ : state) benchmark::DoNotOptimize(signer.Verify(token, 1, 0, id));
}
BENCHMARK(BM_TokenVerify);

// Every SetUp starts from an empty database. The shared measurements depend on it, since
// PutSave8KiB begins at version 0 and PostRisingBest at a best of 1.
class StoreBench : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    // The process id keeps two benchmark processes running at once out of each other's directory;
    // the removal below clears what an earlier process with the same id may have left.
    dir = std::filesystem::temp_directory_path() / ("vs_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    store = SqliteStore::Open((dir / "veinstrike.db").string(), StandardMigrations(), error);
    if (!store) return state.SkipWithError(error.c_str());
    store->CreateAccount({"1", "hash", "User_1"}, 0);
  }
  void TearDown(benchmark::State&) override {
    // The store has to go first, so that the database is closed before its files are deleted.
    store.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<SqliteStore> store;
};

BENCHMARK_F(StoreBench, PutSave8KiB)(benchmark::State& state) { PutSave8KiB(*store, state); }

BENCHMARK_F(StoreBench, PostBest)(benchmark::State& state) { PostRisingBest(*store, state); }

}  // namespace
}  // namespace vs_server
