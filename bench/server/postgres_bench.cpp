// The PostgreSQL store's writes and reads on a server of the benchmark's own (synchronous
// commits, loopback), to set beside the SQLite figures in server_bench.cpp.
#include <benchmark/benchmark.h>

#include "../../tests/support/postgres_process.h"
#include "postgres_store.h"
#include "store_bench.h"

namespace vs_server {
namespace {

// Each run gets its own store on the one shared server, so a figure covers the store's calls and
// not the start of PostgreSQL.
class PostgresBench : public benchmark::Fixture {
 public:
  // SkipWithError marks the run as failed and the timing loop then makes no iterations, so the
  // early returns need no flag of their own.
  void SetUp(benchmark::State& state) override {
    if (const char* missing = test_support::PostgresProcess::Missing())
      return state.SkipWithError(missing);
    auto& server = test_support::SharedPostgres();
    std::string error;
    if (!server.running()) return state.SkipWithError(server.error().c_str());
    if (!server.CreateDatabase("bench", error)) return state.SkipWithError(error.c_str());
    store = PostgresStore::Open(server.url("bench"), StandardMigrations(), error);
    if (!store) return state.SkipWithError(error.c_str());
    // PutSave8KiB, PostRisingBest and FindAccount all address player "1", so that account has to
    // exist before the loop.
    store->CreateAccount({"1", "hash", "User_1"}, 0);
  }
  void TearDown(benchmark::State&) override { store.reset(); }
  std::unique_ptr<PostgresStore> store;
};

BENCHMARK_F(PostgresBench, PutSave8KiB)(benchmark::State& state) { PutSave8KiB(*store, state); }

BENCHMARK_F(PostgresBench, PostBest)(benchmark::State& state) { PostRisingBest(*store, state); }

BENCHMARK_F(PostgresBench, FindAccount)(benchmark::State& state) {
  AccountRow row;
  // Anything but Ok ends the run, NotFound included, so a missing account cannot pass for a fast
  // lookup.
  for (auto _ : state)
    if (store->FindAccount("1", row) != StoreStatus::Ok) return state.SkipWithError("find failed");
}

}  // namespace
}  // namespace vs_server
