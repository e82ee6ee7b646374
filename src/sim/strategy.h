// The bots' ways of playing. A strategy is a row of numbers and a policy of a few lines that uses
// the bot's actions; a designer adds one by adding a row to the table in strategy.cpp (and, for
// a new kind of play, a policy function beside the standard one).
#pragma once

#include <span>
#include <string>

namespace sim {

class Bot;

struct Strategy {
  std::string name;
  std::string about;
  // Gold upgrades: buy others only while their price is below this share of the damage
  // upgrade's (1 or more: the cheapest first, whatever it is).
  double others_share = 1.0;
  // Rebirth once the payout reaches this many times the ruby already earned (and at least
  // min_payout); 0: never.
  double rebirth_ratio = 0.0;
  double min_payout = 1.0;
  // Seconds between challenge runs (each mode in turn); 0: never.
  double challenge_every = 0.0;
  bool collect_drones = false;
  bool buy_inforce = false;
  // Seconds of game time between two looks at the screen, and the most taps of one kind (gold
  // upgrade levels, weapon levels, reinforcements) in one look.
  double decide_every = 1.0;
  int taps_per_look = 200;
  // The chance of passing over an offer for good: a timed bonus, a run's or a rebirth's triple
  // reward; a finished ore collection waits for a later look.
  double miss_offers = 0.0;
  // Sessions: the game is played for a time drawn between these many minutes, then closed and
  // opened again (no game time passes while it is closed). 0: played without a break.
  double session_min = 0.0, session_max = 0.0;
  // One look: what the bot presses now. The standard look follows the numbers above; a
  // strategy of another kind brings its own.
  void (*policy)(Bot& bot, const Strategy& s) = nullptr;
};

std::span<const Strategy> Strategies();
// The strategy of that name, or null.
const Strategy* FindStrategy(const std::string& name);

}  // namespace sim
