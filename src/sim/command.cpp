/*
 * Turns the program's arguments into a checked Command, or stops at the first mistake with a
 * sentence for the user. ParseCommand walks the arguments once: numbers, settings and the variants
 * file are checked as they are met, while the strategy and seed texts are only kept. Those two are
 * resolved after the walk, once the needed options are known to be there, so options may come in
 * any order. On failure `out` may be partly filled, and only the return value and `error` count.
 */
#include "sim/command.h"

#include <cstdlib>
#include <set>

#include "platform/storage.h"

namespace sim {

namespace {

bool ParseU64(const std::string& text, uint64_t& v) {
  // Digits alone pass, since stoull by itself would take "-1" and wrap it to a huge number.
  // Eighteen digits stay below 10^18, well inside 64 bits, so stoull cannot throw here.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  v = std::stoull(text);
  return true;
}

bool ParseStrategies(const std::string& list, std::vector<const Strategy*>& out,
                     std::string& error) {
  if (list == "all") {
    for (const Strategy& s : Strategies()) out.push_back(&s);
    return true;
  }
  // Splits at the commas, the end of the text serving as the last one. "greedy,drones" has 13
  // characters: the names start at 0 and 7, then `at` becomes 14 and the loop ends. The `<=` lets
  // a trailing comma yield an empty name, which is refused as unknown.
  for (size_t at = 0; at <= list.size();) {
    size_t comma = std::min(list.find(',', at), list.size());
    std::string name = list.substr(at, comma - at);
    const Strategy* s = FindStrategy(name);
    if (!s) {
      error = "unknown strategy '" + name + "'";
      return false;
    }
    out.push_back(s);
    at = comma + 1;
  }
  return true;
}

}  // namespace

std::string Usage() {
  std::string text =
      "usage: veinstrike-sim --strategy NAME[,NAME...]|all --seeds A-B --hours H [--threads N]\n"
      "                      [--frame SECONDS] [--set PATH=VALUE]... [--variants FILE] --out DIR\n"
      "Plays every strategy on every seed from A to B (or the one seed A) for H game hours, N\n"
      "games at a time (default: every core), and writes DIR/runs/STRATEGY-SEED.csv (a row per\n"
      "game minute), DIR/summary.csv (a row per game), DIR/game.csv (what there is to reach) and\n"
      "DIR/settings.txt. A game's figures depend only on its content, strategy and seed.\n"
      "  --frame     seconds of one frame pass: 1/60 by default, a phone's frame; 0.16 plays\n"
      "              faster but steps per-frame logic late (see docs/balance.md)\n"
      "  --set       changes one value of assets/content.json (drone_shop.draw_prices[1]=150) or\n"
      "              of a text table (Drone[ROW][COLUMN]=14, Grid_Numfield[LINE][FIELD]=3) for\n"
      "              every game; a value the game would refuse stops the sweep before it starts\n"
      "  --variants  a file of named variants ([NAME] lines, each followed by its PATH = VALUE\n"
      "              lines), each played over the same strategies and seeds into DIR/NAME/\n"
      "Strategies:\n";
  // Read from the strategy table, so a new row shows up in the help without a change here.
  for (const Strategy& s : Strategies()) text += "  " + s.name + ": " + s.about + "\n";
  return text;
}

bool ParseCommand(const std::vector<std::string>& args, int cores, Command& out,
                  std::string& error) {
  out = Command{};
  // hardware_concurrency may report 0 when the count is not known; one thread is the least.
  out.sweep.threads = std::max(1, cores);
  std::string strategies, seeds;
  bool have_hours = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    // Help ends the walk at once: later arguments are not looked at and the needed options may be
    // absent, so the caller must test `help` before using the sweep.
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return true;
    }
    // Every option but help takes a value, so this is tested before the name is: an unknown option
    // standing last is reported as needing a value.
    if (i + 1 >= args.size()) {
      error =
          arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unexpected argument '" + arg + "'";
      return false;
    }
    const std::string& value = args[++i];
    if (arg == "--strategy") {
      strategies = value;
    } else if (arg == "--seeds") {
      seeds = value;
    } else if (arg == "--out") {
      out.out = value;
    } else if (arg == "--hours") {
      char* end = nullptr;
      double hours = std::strtod(value.c_str(), &end);
      // Refuses text without a number, text after the number ("2h"), and NaN, for which `hours >=
      // ...` is false and its negation true.
      if (end == value.c_str() || *end || !(hours >= 1.0 / 60.0) || hours > 1000.0) {
        error = "bad --hours '" + value + "': game hours from 1/60 (a minute) to 1000";
        return false;
      }
      out.sweep.hours = hours;
      have_hours = true;
    } else if (arg == "--set") {
      Setting setting;
      if (!ParseSetting(value, setting, error)) {
        error = "--set: " + error;
        return false;
      }
      // Repeated --set options add up in the order given, whereas a repeated --strategy or --seeds
      // replaces the earlier one.
      out.sweep.settings.push_back(setting);
    } else if (arg == "--variants") {
      std::optional<std::string> text = storage::ReadFile(value);
      if (!text) {
        error = "cannot read --variants '" + value + "'";
        return false;
      }
      if (!ParseVariants(*text, out.sweep.variants, error)) {
        error = value + ": " + error;
        return false;
      }
    } else if (arg == "--frame") {
      char* end = nullptr;
      double frame = std::strtod(value.c_str(), &end);
      // Up to the fixed steps one frame pass may run; a frame of fixed steps only is 0.02.
      if (end == value.c_str() || *end || !(frame >= 0.005) || frame > 0.16) {
        error = "bad --frame '" + value + "': seconds from 0.005 to 0.16";
        return false;
      }
      out.sweep.frame = float(frame);
    } else if (arg == "--threads") {
      uint64_t n = 0;
      if (!ParseU64(value, n) || n < 1 || n > 1024) {
        error = "bad --threads '" + value + "': 1 to 1024";
        return false;
      }
      out.sweep.threads = int(n);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  if (strategies.empty() || seeds.empty() || out.out.empty() || !have_hours) {
    error = "--strategy, --seeds, --hours and --out are needed";
    return false;
  }
  if (!ParseStrategies(strategies, out.sweep.strategies, error)) return false;
  // "3-7" gives 3 and 7; "5" has no dash and gives 5 twice. "3-" leaves an empty last seed and
  // "1-2-3" leaves "2-3", both of which ParseU64 refuses.
  size_t dash = seeds.find('-');
  std::string first = seeds.substr(0, dash);
  std::string last = dash == std::string::npos ? first : seeds.substr(dash + 1);
  SweepOptions& o = out.sweep;
  if (!ParseU64(first, o.first_seed) || !ParseU64(last, o.last_seed) ||
      o.last_seed < o.first_seed) {
    error = "bad --seeds '" + seeds + "': A-B with A <= B, or one seed A";
    return false;
  }
  // Both ends are played, hence the + 1: seeds 1-1000 with 7 strategies make 7000 games. The order
  // test above keeps the unsigned subtraction from wrapping.
  if ((o.last_seed - o.first_seed + 1) * o.strategies.size() > kMaxGames) {
    error = "--seeds '" + seeds + "' makes more than " + std::to_string(kMaxGames) +
            " games: split the sweep by seed range";
    return false;
  }
  return true;
}

}  // namespace sim
