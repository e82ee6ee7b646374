// A bot that plays one real game headless, as a player would: it holds the sticks toward what it
// sees and presses the buttons on screen through the console's own `click`. It never writes the
// game's state; what it knows of the game it reads, as a player reads the screen.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/game_mode.h"
#include "headless/session.h"
#include "platform/big_number.h"

class Ore_Grid;

namespace sim {

struct Strategy;

// Where the currencies come from: ores broken in the mine, challenge runs (with their end
// bonuses), the mine's free offers (the timed bonus and the ore collection) and rebirth.
enum Source { kFromOres, kFromChallenges, kFromBonuses, kFromRebirth, kSources };
inline constexpr const char* kSourceNames[kSources] = {"ores", "challenges", "bonuses", "rebirth"};

// Currency earned so far, by source; spending does not lower it.
struct Earned {
  double gold[kSources] = {};
  double dia[kSources] = {};
  double ruby[kSources] = {};
};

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
  int sessions = 1;  // times the game was opened so far
  Earned earned;
};

// An amount for the CSV files at a double's 17 digits, so that a small rise of a large total shows.
std::string Number(double v);
// The CSV header and one row, in the same order.
std::string SampleHeader();
std::string SampleRow(const Sample& s);

struct BotOptions {
  // Seconds of one frame pass. A phone's frame by default, as the headless runner steps it, so a
  // bot's game is a player's game; kCoarseFrame runs 8 fixed steps per pass, faster but biased
  // (docs/balance.md gives the bias).
  float frame = 1.f / 60.f;
  // Seeds the player's own whims (missed offers, session lengths, the games opened again after
  // a break); the game's seed, so that a game depends on its seed alone.
  uint64_t seed = 0;
  // When given, everything the bot does is written here as console lines (`stick`, `click`,
  // `run`) that the headless runner plays into the same game. Only for a phone's frame and one
  // session.
  std::ostream* transcript = nullptr;
};

inline constexpr float kCoarseFrame = 0.16f;

class Bot {
 public:
  Bot(std::unique_ptr<Session> session, const Strategy& strategy, BotOptions options = {});

  // Plays `minutes` more game minutes, adding one sample per minute. False, with the reason in
  // error(), when the game could not be opened again between sessions.
  bool Play(int minutes);
  const std::vector<Sample>& samples() const { return samples_; }
  GameScene& game() { return session_->game(); }
  int rebirths() const { return rebirths_; }
  double seconds_played() const { return clock_; }
  const Earned& earned() const { return earned_; }
  int sessions() const { return sessions_; }
  const std::string& error() const { return error_; }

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
  // Starts a rebirth, with the free triple payout unless the player misses the offer; false
  // when the popup refuses.
  bool Rebirth();
  // Spends ruby on weapons: the next level of the best owned one, or the next weapon.
  int BuyWeapons(int limit);
  // Spends dia on the cheapest reinforcement stat, keeping `keep` dia.
  int BuyInforce(int keep, int limit);
  // Draws of 25 (then 5, then 1) while the dia lasts, keeping `keep`: at the draw level that
  // gives the most grade for its price.
  int DrawDrones(int keep);
  // Fuses every five of a kind, unlocks affordable slots (keeping `keep` dia), places the
  // strongest drones.
  void ManageDrones(int keep);
  // The dia to open the next locked drone slot; 0 when every slot is open.
  int NextSlotPrice() const;
  // Drones owned that no slot holds.
  int IdleDrones() const;
  // Claims the timed gold bonus and any finished ore collection (a careless player misses some).
  void ClaimBonuses();
  // Starts a run of a challenge mode (Infinite, GoldBox or Boss) when a ticket is left; the bot
  // then plays it to its end and returns to the mine by itself.
  bool StartChallenge(GameMode mode);
  // True with the strategy's chance of missing an offer.
  bool MissesOffer();

 private:
  void Frame();
  void Aim();
  GameObject* Nearest(Vec3 at);
  void FinishChallenge();
  void Record();
  void Account(Source source);
  bool Reopen();
  double SessionLength();  // seconds, drawn within the strategy's range
  void SetStick(VirtualJoystick& stick, Vec2 value);
  void FlushFrames();
  Vec2 StickToward(Vec3 dir) const;

  std::unique_ptr<Session> session_;
  const Strategy& strategy_;
  BotOptions options_;
  std::vector<Sample> samples_;
  long long frames_ = 0;        // frames played
  double clock_ = 0.0;          // game seconds played
  double next_decision_ = 0.0;  // when the strategy next looks at the screen
  double session_end_ = 0.0;    // when the player closes the game
  int sessions_ = 1;
  uint64_t random_ = 0;  // the player's own whims: missed offers, session lengths
  int rebirths_ = 0;
  int deepest_mine_ = 0;
  int runs_[3] = {0, 0, 0};
  int ores_seen_ = 0;
  bool in_challenge_ = false;
  float bonus_cool_seen_ = 0.f;   // the bonus offer's clock at the last look
  bool bonus_noticed_ = true;     // whether the player will take the offer standing
  GameObject* target_ = nullptr;  // what the bot shoots at
  // Currency as last accounted for.
  double seen_gold_ = 0, seen_ruby_ = 0;
  int seen_dia_ = 0;
  Earned earned_;
  // Each chunk's ores lie within these bounds around it (x and z; the ores never move in it).
  struct ChunkBounds {
    const Ore_Grid* chunk;
    Vec2 lo, hi;
  };
  std::vector<ChunkBounds> chunk_bounds_;
  std::vector<float> chunk_distance_;  // squared, from the player to each chunk's bounds
  long long unwritten_frames_ = 0;     // frames not yet in the transcript
  Vec2 written_stick_[2] = {Vec2(0.f), Vec2(0.f)};
  std::string error_;
};

}  // namespace sim
