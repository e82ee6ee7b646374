// The PostgreSQL store's writes and reads on a server of the benchmark's own (synchronous
// commits, loopback), to set beside the SQLite figures in server_bench.cpp.
#include <benchmark/benchmark.h>

#include "../../tests/support/postgres_process.h"
#include "postgres_store.h"
#include "store_bench.h"

namespace vs_server {
namespace {

// The benchmark library calls SetUp and TearDown around each run, including reruns with a larger
// iteration count, so opening the store, migrating and creating the account stay outside the timed
// loops. The server comes from Shared_postgres(), while the store is opened anew for each run.
class Postgres_bench : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    if (const char* missing = test_support::PostgresProcess::Missing())
      return state.SkipWithError(missing);
    auto& server = test_support::Shared_postgres();
    std::string error;
    if (!server.running()) return state.SkipWithError(server.error().c_str());
    if (!server.Create_database("bench", error)) return state.SkipWithError(error.c_str());
    store = Postgres_store::Open(server.url("bench"), Standard_migrations(), error);
    if (!store) return state.SkipWithError(error.c_str());
    // The two shared store measurements and FindAccount all work on account "1", so it has to
    // exist before their loops start.
    store->Create_account({"1", "hash", "User_1"}, 0);
  }
  void TearDown(benchmark::State&) override { store.reset(); }
  std::unique_ptr<Postgres_store> store;
};

BENCHMARK_F(Postgres_bench, PutSave8KiB)(benchmark::State& state) { Put_save_8KiB(*store, state); }

BENCHMARK_F(Postgres_bench, PostBest)(benchmark::State& state) { Post_rising_best(*store, state); }

BENCHMARK_F(Postgres_bench, FindAccount)(benchmark::State& state) {
  // Declared outside the loop, so one row is reused by each lookup.
  Account_row row;
  for (auto _ : state)
    if (store->Find_account("1", row) != Store_status::Ok)
      return state.SkipWithError("find failed");
}

}  // namespace
}  // namespace vs_server
