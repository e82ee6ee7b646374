// Many bot games at once: one game per job, each with its own scene, seed and data directory,
// spread over a pool of threads. A game's result depends only on its strategy and seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/bot.h"
#include "sim/strategy.h"

namespace sim {

struct RunResult {
  std::string strategy;
  uint64_t seed = 0;
  std::vector<Sample> samples;
  std::string error;  // empty when the game ran
  // What there is to reach in this game: mines, boss stages and weapons.
  int mines = 0, boss_stages = 0, weapons = 0;
};

struct SweepOptions {
  std::vector<const Strategy*> strategies;
  uint64_t first_seed = 1, last_seed = 1;
  double hours = 1.0;
  int threads = 1;
};

// Plays one game of `minutes` game minutes with its save files in `data_dir`.
RunResult PlayOne(const Strategy& strategy, uint64_t seed, int minutes,
                  const std::filesystem::path& data_dir);

// Every strategy on every seed, in that order, over `threads` threads. Each game saves into its
// own directory under `scratch`, removed when the game ends.
std::vector<RunResult> RunSweep(const SweepOptions& options, const std::filesystem::path& scratch);

// runs/STRATEGY-SEED.csv per game, summary.csv (a row per game) and game.csv (what there is to
// reach) into `dir`; false, with the reason, when a file cannot be written.
bool WriteResults(const std::vector<RunResult>& results, const std::filesystem::path& dir,
                  std::string& error);

std::string SummaryHeader();
std::string SummaryRow(const RunResult& r);

}  // namespace sim
