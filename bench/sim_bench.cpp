// The balance lab's throughput: bot-hours of play per wall second, on one thread and on every
// core. The goal is a bot-hour of strong play within 1.8 s of one core, linear in cores.
#include <benchmark/benchmark.h>

#include <thread>

#include "sim/sweep.h"
#include "temp_dir.h"

namespace {

constexpr double kHours = 0.25;  // a quarter of a game hour per game

// The strongest of the strategies: challenge runs, rebirths, upgrades and weapons.
void Sweep(benchmark::State& state, int threads) {
  sim::SweepOptions o;
  o.strategies = {sim::FindStrategy("challenge")};
  o.first_seed = 1;
  o.last_seed = uint64_t(threads);
  o.hours = kHours;
  o.threads = threads;
  test_support::TempDir scratch;
  double bot_hours = 0;
  for (auto _ : state) {
    std::vector<sim::RunResult> results = sim::RunSweep(o, scratch.path());
    for (const sim::RunResult& r : results) {
      if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
      }
      bot_hours += kHours;
    }
    benchmark::DoNotOptimize(results);
  }
  state.counters["bot_hours_per_s"] = benchmark::Counter(bot_hours, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

void BM_BotHoursOneThread(benchmark::State& state) { Sweep(state, 1); }
BENCHMARK(BM_BotHoursOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BotHoursAllThreads(benchmark::State& state) {
  Sweep(state, int(std::max(1u, std::thread::hardware_concurrency())));
}
BENCHMARK(BM_BotHoursAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
