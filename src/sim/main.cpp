// veinstrike-sim: bots play the real game headless, many games at once, and write each game's
// time series and a summary of the sweep.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "sim/command.h"

namespace {

// Exit status 2 marks bad arguments or results that could not be written; 1 is left for sweeps in
// which some game failed.
int Fail(const std::string& why) {
  std::cerr << "veinstrike-sim: " << why << "\n(veinstrike-sim --help shows the options)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Command c;
  std::string error;
  if (!sim::ParseCommand(std::vector<std::string>(argv + 1, argv + argc),
                         int(std::thread::hardware_concurrency()), c, error))
    return Fail(error);
  if (c.help) {
    std::cout << sim::Usage();
    return 0;
  }
  std::filesystem::path scratch =
      std::filesystem::path(c.out) / ("scratch-" + std::to_string(getpid()));
  // Every setting is checked as the game will read it before any game is played.
  if (!sim::PrepareVariants(c.sweep, scratch, error)) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return Fail(error);
  }
  auto start = std::chrono::steady_clock::now();
  std::vector<sim::RunResult> results = sim::RunSweep(c.sweep, scratch);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  if (!sim::WriteResults(c.sweep, results, c.out, error)) return Fail(error);
  int failed = 0;
  for (const sim::RunResult& r : results) {
    if (!r.error.empty()) {
      std::cerr << "veinstrike-sim: " << (r.variant.empty() ? "" : r.variant + " ") << r.strategy
                << " seed " << r.seed << ": " << r.error << "\n";
      failed++;
    }
  }
  double bot_hours = double(results.size() - size_t(failed)) * c.sweep.hours;
  std::fprintf(stderr,
               "%zu games, %.1f bot-hours in %.1f s on %d threads: %.2f bot-hours per second\n",
               results.size(), bot_hours, wall, c.sweep.threads, wall > 0 ? bot_hours / wall : 0.0);
  return failed ? 1 : 0;
}
