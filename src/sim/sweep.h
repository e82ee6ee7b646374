// Many bot games at once: one game per job, each with its own scene, seed and data directory,
// spread over a pool of threads. A game's result depends only on its variant, strategy and seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/bot.h"
#include "sim/strategy.h"
#include "sim/variant.h"

namespace sim {

struct RunResult {
  std::string variant;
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
  float frame = BotOptions{}.frame;  // seconds of one frame pass
  // Settings for every game of the sweep, then each variant's own. No variants: one game per
  // strategy and seed on the settings alone, its files written straight into the output.
  std::vector<Setting> settings;
  std::vector<Variant> variants;
};

// Plays one game of `minutes` game minutes with its save files in `data_dir` and its content
// from `asset_dir` (empty: the game's own assets).
RunResult PlayOne(const Strategy& strategy, uint64_t seed, int minutes, float frame,
                  const std::filesystem::path& data_dir,
                  const std::filesystem::path& asset_dir = {});

// Writes each variant's assets under `scratch` and checks them as the game will, before any game
// is played: false, with the setting named in `error`, when the game would refuse one.
bool PrepareVariants(const SweepOptions& options, const std::filesystem::path& scratch,
                     std::string& error);

// Every variant, strategy and seed, in that order, over `threads` threads, on the assets that
// PrepareVariants wrote. Each game saves into its own directory under `scratch`, removed when
// the game ends.
std::vector<RunResult> RunSweep(const SweepOptions& options, const std::filesystem::path& scratch);

// Into `dir` (into dir/VARIANT when the sweep has variants, with dir/variants.txt naming them in
// order): runs/STRATEGY-SEED.csv per game, summary.csv (a row per game), game.csv (what there is
// to reach) and settings.txt (the content's settings, a PATH=VALUE line each); false, with the
// reason, when a file cannot be written.
bool WriteResults(const SweepOptions& options, const std::vector<RunResult>& results,
                  const std::filesystem::path& dir, std::string& error);

std::string SummaryHeader();
std::string SummaryRow(const RunResult& r);

}  // namespace sim
