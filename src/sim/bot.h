// A bot that plays one real game headless, as a player would: it holds the sticks toward what it
// sees and presses the buttons on screen through the console's own `click`. It never writes the
// game's state; what it knows of the game it reads, as a player reads the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_mode.h"
#include "headless/session.h"
#include "platform/big_number.h"

namespace sim {

struct Strategy;

// One row of a run's time series: the game as it stands at the end of a game minute.
struct Sample {
  int minute = 0;
  double gold = 0, ruby = 0, all_gold = 0, power = 0;
  int dia = 0;
  int upgrade[3] = {0, 0, 0};
  int weapon = 0, weapon_lv = 0;  // the best weapon owned and its level
  int mine = 0;                   // the deepest mine entered so far
  int rebirths = 0;
  int drones_by_grade[5] = {0, 0, 0, 0, 0};  // owned or in a slot
  int drones_by_star[4] = {0, 0, 0, 0};
  int boss_cleared = -1;  // the highest boss stage cleared, -1 for none
  int ores = 0;           // ores broken in this minute
  int infinite_runs = 0, goldbox_runs = 0, boss_runs = 0;
};

// An amount for the CSV files at a double's 17 digits, so that a small rise of a large total shows.
std::string Number(double v);
// The CSV header and one row, in the same order.
std::string SampleHeader();
std::string SampleRow(const Sample& s);

class Bot {
 public:
  // Frames of 8 fixed steps: the game's own loop, coarse enough for a fast bot and fine for its
  // reactions (a fifth of a second, a quick player's).
  static constexpr float kFrame = 0.16f;

  Bot(std::unique_ptr<Session> session, const Strategy& strategy);

  // Plays `minutes` more game minutes, adding one sample per minute.
  void Play(int minutes);
  const std::vector<Sample>& samples() const { return samples_; }
  GameScene& game() { return session_->game(); }
  int rebirths() const { return rebirths_; }
  double seconds_played() const { return clock_; }

  // A strategy's own notebook (when it last did what), kept with its bot.
  struct Notes {
    double next_challenge = 0.0;
    int next_mode = 0;
    double next_drone_care = 0.0;
  } notes;

  // --- what a strategy can do -----------------------------------------------------------------
  // Presses the button at `path` (opening nothing by itself); false when it is not there or not
  // shown.
  bool Click(const std::string& path);
  // Buys one level of gold upgrade `num` on the HUD if its price is paid; false otherwise.
  bool BuyUpgrade(int num);
  // Buys the cheapest affordable gold upgrade, again and again, up to `limit` levels.
  int BuyCheapestUpgrades(int limit);
  // Enters the deepest mine the power opens, if it is deeper than the one played.
  void EnterBestMine();
  // The ruby a rebirth would pay now, as its popup shows it.
  BigNumber RebirthPayout() const;
  // Starts a rebirth with the free triple payout; false when the popup refuses.
  bool Rebirth();
  // Spends ruby on weapons: the next level of the best owned one, or the next weapon.
  int BuyWeapons(int limit);
  // Spends dia on the cheapest reinforcement stat, keeping `keep` dia.
  int BuyInforce(int keep, int limit);
  // Normal draws of 25 (then 5, then 1) while the dia lasts, keeping `keep`.
  int DrawDrones(int keep);
  // Fuses every five of a kind, unlocks affordable slots (keeping `keep` dia), places the
  // strongest drones.
  void ManageDrones(int keep);
  // Claims the timed gold bonus and any finished ore collection.
  void ClaimBonuses();
  // Starts a run of a challenge mode (Infinite, GoldBox or Boss) when a ticket is left; the bot
  // then plays it to its end and returns to the mine by itself.
  bool StartChallenge(GameMode mode);

 private:
  void Frame();
  void Aim();
  void FinishChallenge();
  void Record();
  Vec2 StickToward(Vec3 dir) const;

  std::unique_ptr<Session> session_;
  const Strategy& strategy_;
  std::vector<Sample> samples_;
  double clock_ = 0.0;          // game seconds played
  double next_decision_ = 0.0;  // when the strategy next looks at the screen
  int rebirths_ = 0;
  int deepest_mine_ = 0;
  int runs_[3] = {0, 0, 0};
  int ores_seen_ = 0;
  bool in_challenge_ = false;
  GameObject* target_ = nullptr;  // what the bot shoots at
};

}  // namespace sim
