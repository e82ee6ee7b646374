// veinstrike-sim: bots play the real game headless, many games at once, and write each game's
// time series and a summary of the sweep.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "sim/sweep.h"

namespace {

const char* kUsage =
    "usage: veinstrike-sim --strategy NAME[,NAME...]|all --seeds A-B --hours H [--threads N]\n"
    "                      --out DIR\n"
    "Plays every strategy on every seed from A to B for H game hours, N games at a time (default:\n"
    "every core), and writes DIR/runs/STRATEGY-SEED.csv (a row per game minute) and\n"
    "DIR/summary.csv (a row per game). A game's figures depend only on its strategy and seed.\n"
    "Strategies:\n";

bool ParseU64(const std::string& text, uint64_t& v) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
    return false;
  v = std::stoull(text);
  return true;
}

int Fail(const std::string& why) {
  std::cerr << "veinstrike-sim: " << why << "\n(veinstrike-sim --help shows the options)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sim::SweepOptions o;
  o.threads = int(std::max(1u, std::thread::hardware_concurrency()));
  std::string strategies, seeds, out;
  bool have_hours = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      for (const sim::Strategy& s : sim::Strategies())
        std::cout << "  " << s.name << ": " << s.about << "\n";
      return 0;
    }
    if (i + 1 >= argc) return Fail("'" + arg + "' needs a value");
    std::string value = argv[++i];
    if (arg == "--strategy") {
      strategies = value;
    } else if (arg == "--seeds") {
      seeds = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--hours") {
      char* end = nullptr;
      o.hours = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end || !(o.hours > 0.0) || o.hours > 1000.0)
        return Fail("bad --hours '" + value + "': a number of game hours above 0, up to 1000");
      have_hours = true;
    } else if (arg == "--threads") {
      uint64_t n;
      if (!ParseU64(value, n) || n < 1 || n > 1024)
        return Fail("bad --threads '" + value + "': 1 to 1024");
      o.threads = int(n);
    } else {
      return Fail("unknown option '" + arg + "'");
    }
  }
  if (strategies.empty() || seeds.empty() || out.empty() || !have_hours)
    return Fail("--strategy, --seeds, --hours and --out are needed");
  if (strategies == "all") {
    for (const sim::Strategy& s : sim::Strategies()) o.strategies.push_back(&s);
  } else {
    for (size_t at = 0; at <= strategies.size();) {
      size_t comma = std::min(strategies.find(',', at), strategies.size());
      std::string name = strategies.substr(at, comma - at);
      const sim::Strategy* s = sim::FindStrategy(name);
      if (!s) return Fail("unknown strategy '" + name + "'");
      o.strategies.push_back(s);
      at = comma + 1;
    }
  }
  size_t dash = seeds.find('-');
  std::string first = seeds.substr(0, dash),
              last = dash == std::string::npos ? first : seeds.substr(dash + 1);
  if (!ParseU64(first, o.first_seed) || !ParseU64(last, o.last_seed) || o.last_seed < o.first_seed)
    return Fail("bad --seeds '" + seeds + "': A-B with A <= B, or one seed");

  std::filesystem::path scratch =
      std::filesystem::path(out) / ("scratch-" + std::to_string(getpid()));
  auto start = std::chrono::steady_clock::now();
  std::vector<sim::RunResult> results = sim::RunSweep(o, scratch);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  std::string error;
  if (!sim::WriteResults(results, out, error)) return Fail(error);
  int failed = 0;
  for (const sim::RunResult& r : results) {
    if (!r.error.empty()) {
      std::cerr << "veinstrike-sim: " << r.strategy << " seed " << r.seed << ": " << r.error
                << "\n";
      failed++;
    }
  }
  double bot_hours = double(results.size() - size_t(failed)) * o.hours;
  std::fprintf(stderr,
               "%zu games, %.1f bot-hours in %.1f s on %d threads: %.2f bot-hours per second\n",
               results.size(), bot_hours, wall, o.threads, wall > 0 ? bot_hours / wall : 0.0);
  return failed ? 1 : 0;
}
