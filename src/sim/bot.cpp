/*
 * Plays the game unattended and samples its state once per game minute. Play is the main loop: it
 * may close and reopen the session, lets the strategy's policy decide, ends a finished challenge,
 * steers the sticks and steps one frame. The policy acts through the buying, claiming and
 * challenge methods, which read the managers directly but act by clicking interface paths. Frame
 * and Click both call Account, which books what was earned since the last look to a source. When a
 * transcript is kept, waiting frames are written before each new input, so the order of frames and
 * inputs is preserved.
 */
#include "sim/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "drones/shop_manager.h"
#include "headless/game_commands.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_grid.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "platform/random.h"
#include "progression/inforce_manager.h"
#include "progression/rebirth.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"
#include "sim/strategy.h"
#include "ui/modes.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace sim {

namespace {

const std::string kHud = "UI/Mine/Hud/";
const std::string kDrones = "UI/Mine/DronePopup/Frame/";
constexpr double kMinute = 60.0;

bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// Everything a shot can break in the mode being played.
template <class F>
void ForEachTarget(GameScene& g, F&& f) {
  // Objects that are not active are visited too, so the callback must filter them, as Nearest
  // does.
  switch (g.registry.gamemanager->gameMode) {
    case GameMode::Mine:
      for (Ore_Grid* chunk : g.registry.mine_m->Spawned_Grid)
        for (Ore* ore : chunk->Ores) f(ore->gameObject());
      break;
    case GameMode::Infinite:
      for (Infinite_Grid* column : g.registry.inf_m->Spawned_Grid)
        for (Infinite_Ore* ore : column->Ores) f(ore->gameObject());
      break;
    case GameMode::GoldBox:
      for (GoldBox_Grid* cell : g.registry.goldbox_m->Spawned_Grid)
        for (GoldBox_Grid::Box_inform& pool : cell->Box_list)
          for (GoldBox* box : pool.Spawned_list) f(box->gameObject());
      break;
    case GameMode::Boss: {
      Monster_manager& m = *g.registry.monster_m;
      for (Monster* minion : m.Spawned_monster) f(minion->gameObject());
      if (m.Boss_monster) f(m.Boss_monster->gameObject());
      break;
    }
    default:
      break;
  }
}

}  // namespace

std::string Number(double v) {
  char text[32];
  // Seventeen significant digits are enough for a double to be read back exactly.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string SampleHeader() {
  std::string h =
      "minute,gold,ruby,dia,power,all_gold,upgrade0,upgrade1,upgrade2,weapon,weapon_lv,mine,"
      "rebirths,drones_g0,drones_g1,drones_g2,drones_g3,drones_g4,drones_s0,drones_s1,"
      "drones_s2,drones_s3,boss_cleared,ores_per_min,infinite_runs,goldbox_runs,boss_runs,"
      "sessions";
  // SampleRow writes its last columns in this same order, gold, dia, ruby and each by source;
  // change both together or the values land under the wrong headings.
  for (const char* currency : {"gold", "dia", "ruby"})
    for (const char* source : kSourceNames) h += std::string(",") + currency + "_from_" + source;
  return h;
}

std::string SampleRow(const Sample& s) {
  std::string row = std::to_string(s.minute) + "," + Number(s.gold) + "," + Number(s.ruby) + "," +
                    std::to_string(s.dia) + "," + Number(s.power) + "," + Number(s.all_gold);
  auto add = [&row](int v) { row += "," + std::to_string(v); };
  for (int v : s.upgrade) add(v);
  add(s.weapon);
  add(s.weapon_lv);
  add(s.mine);
  add(s.rebirths);
  for (int v : s.drones_by_grade) add(v);
  for (int v : s.drones_by_star) add(v);
  add(s.boss_cleared);
  add(s.ores);
  add(s.infinite_runs);
  add(s.goldbox_runs);
  add(s.boss_runs);
  add(s.sessions);
  for (const double* by_source : {s.earned.gold, s.earned.dia, s.earned.ruby})
    for (int k = 0; k < kSources; k++) row += "," + Number(by_source[k]);
  return row;
}

namespace {

// The bot's own whims, the same on every platform.
double Uniform(uint64_t& state) { return double(SplitMix64(state) >> 11) * 0x1.0p-53; }

// The name is mixed in so that two strategies on one game seed still have different whims. Seed 0
// makes the product zero and leaves the name's hash as it is.
uint64_t SeedOf(const std::string& name, uint64_t seed) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the strategy's name, then the game's seed
  for (char c : name) h = (h ^ uint8_t(c)) * 1099511628211ull;
  return h ^ (seed * 0x9e3779b97f4a7c15ull);
}

}  // namespace

Bot::Bot(std::unique_ptr<Session> session, const Strategy& strategy, BotOptions options)
    : session_(std::move(session)), strategy_(strategy), options_(std::move(options)) {
  // The seed has to be set before SessionLength draws from it below.
  random_ = SeedOf(strategy_.name, options_.seed);
  // Ores already collected in the loaded save are taken as seen, so the first sample counts new
  // ones only.
  for (int n : game().registry.mine_m->Ore_Accum) ores_seen_ += n;
  Account(kFromOres);  // what the game starts with is nobody's earning
  earned_ = Earned{};
  if (strategy_.session_max > 0) session_end_ = SessionLength();
}

double Bot::SessionLength() {
  // Minutes become seconds here: with a range of 5 to 15 and a draw of 0.5, the session lasts 60 *
  // (5 + 0.5 * 10) = 600 seconds.
  return kMinute * (strategy_.session_min +
                    Uniform(random_) * (strategy_.session_max - strategy_.session_min));
}

// Returns false only when the game could not be saved or opened again, with the reason in error_.
// A challenge or a rebirth animation holds back both the break and the next decision, so a session
// can run past its planned end.
bool Bot::Play(int minutes) {
  const double end = clock_ + minutes * kMinute;
  // The small tolerance avoids one extra frame when rounding leaves the clock a hair below the
  // end.
  while (clock_ + 1e-9 < end) {
    const bool busy = in_challenge_ || game().registry.rebirth->animating();
    if (!busy && session_end_ > 0 && clock_ >= session_end_ && !Reopen()) return false;
    if (!busy && clock_ >= next_decision_) {
      // The next decision is set before the policy runs, because drawing drones or a rebirth steps
      // frames inside it. With decisions every 10 seconds, one at 100 is followed by one at 110
      // even if it took 2 seconds itself.
      next_decision_ = clock_ + strategy_.decide_every;
      strategy_.policy(*this, strategy_);
    }
    if (in_challenge_) FinishChallenge();
    Aim();
    Frame();
  }
  FlushFrames();
  return true;
}

bool Bot::MissesOffer() {
  // A strategy that misses nothing draws no number here, so its other whims are not shifted.
  return strategy_.miss_offers > 0 && Uniform(random_) < strategy_.miss_offers;
}

void Bot::Frame() {
  game().Step(options_.frame);
  unwritten_frames_++;
  Account(in_challenge_ ? kFromChallenges : kFromOres);
  double before = clock_;
  // The clock is the frame count times the frame length rather than a running sum, so rounding
  // errors do not pile up. The floors on either side then find a crossed minute: from 59.5 to 60.0
  // they go from 0 to 1 and a sample is taken, while from 60.0 to 60.5 both are 1.
  clock_ = double(++frames_) * double(options_.frame);
  // A sample at each minute's end, whatever the bot was doing then.
  if (std::floor((clock_ + 1e-9) / kMinute) > std::floor((before + 1e-9) / kMinute)) Record();
}

void Bot::Account(Source source) {
  const Gamemanager& gm = *game().registry.gamemanager;
  const double gold = gm.ALL_Accum_Gold.ToDouble(), ruby = gm.ALL_Accum_Ruby.ToDouble();
  if (gold > seen_gold_) earned_.gold[source] += gold - seen_gold_;
  // Gold and ruby are read from running totals, but dia from the balance, so only its rises count.
  // A purchase that takes it from 100 to 70 books nothing and moves the mark to 70; a later 75
  // books 5.
  if (gm.Dia > seen_dia_) earned_.dia[source] += double(gm.Dia - seen_dia_);
  // Ruby is rebirth's whatever the bot was doing when it came.
  if (ruby > seen_ruby_) earned_.ruby[kFromRebirth] += ruby - seen_ruby_;
  seen_gold_ = gold;
  seen_ruby_ = ruby;
  seen_dia_ = gm.Dia;
}

// The player closes the game (its quit button saves once more) and opens it again later: no
// game time passes meanwhile, so the ticket and bonus clocks start again from zero.
bool Bot::Reopen() {
  std::string error;
  if (!game().Save(&error)) {
    error_ = "cannot save before closing the game: " + error;
    return false;
  }
  // The same data and assets, offline; a new start draws new numbers.
  const SessionOptions o{.data_dir = game().saves->DataDir(),
                         .seed = SplitMix64(random_),
                         .asset_dir = game().registry.asset_dir};
  // The old session is gone before the new one opens, so the two never use the data directory at
  // the same time. The options must be built above this line because they read from the old game.
  session_.reset();
  session_ = Session::Create(o, error);
  // After a failed start there is no session left, so nothing may call game() on this bot again.
  if (!session_) {
    error_ = "cannot open the game again: " + error;
    return false;
  }
  sessions_++;
  session_end_ = clock_ + SessionLength();
  // The collection counts come back with the save, so the ores of a minute cut by the break are
  // counted in it.
  target_ = nullptr;
  // The bounds are looked up by chunk pointer, and a chunk of the new game could have the address
  // of an old one and get its bounds.
  chunk_bounds_.clear();
  // Matching the restarted clock keeps ClaimBonuses from taking the reset for a new offer.
  bonus_cool_seen_ = 0.f;
  // Moves the seen marks to the reopened game's totals before play goes on.
  Account(kFromOres);
  return true;
}

void Bot::FlushFrames() {
  // Without a transcript the count is simply dropped. With one, the frames since the last input
  // become a single line: 90 frames give "run 1.5".
  if (!options_.transcript || unwritten_frames_ == 0) {
    unwritten_frames_ = 0;
    return;
  }
  *options_.transcript << "run " << Number(double(unwritten_frames_) / 60.0) << "\n";
  unwritten_frames_ = 0;
}

void Bot::SetStick(VirtualJoystick& stick, Vec2 value) {
  stick.SetValue(value);
  if (!options_.transcript) return;
  const int k = &stick == game().registry.player->Left_Joystick ? 0 : 1;
  // Aim sets the sticks every frame, but only a change is written. The comparison uses what the
  // stick reports after being set, not the value passed in.
  if (stick.value() == written_stick_[k]) return;
  // The waiting frames ran under the old stick value, so they must be written before the new one.
  FlushFrames();
  char line[96];
  std::snprintf(line, sizeof line, "stick %s %.9g %.9g\n", k == 0 ? "left" : "right",
                double(stick.value().x), double(stick.value().y));
  *options_.transcript << line;
  written_stick_[k] = stick.value();
}

Vec2 Bot::StickToward(Vec3 dir) const {
  Player& p = *session_->game().registry.player;
  // The stick is read relative to the camera, so the world direction is turned into the camera's
  // own axes. With an unrotated camera, (0, 0, 5) becomes the stick value (0, 1).
  Vec3 local = glm::inverse(p.Camera_trans->rotation()) * Vec3(dir.x, 0.f, dir.z);
  Vec2 v(local.x, local.z);
  float length = glm::length(v);
  // The result has length one, or is zero when there is no direction, which also avoids dividing
  // by zero.
  return length > 1e-6f ? v / length : Vec2(0.f);
}

GameObject* Bot::Nearest(Vec3 at) {
  GameScene& g = game();
  auto distance = [at](const GameObject* o) {
    Vec3 d = o->transform().position() - at;
    // Height is ignored, and the squared distance is enough for comparing.
    return d.x * d.x + d.z * d.z;
  };
  GameObject* best = nullptr;
  float best_dd = 0.f;
  auto consider = [&](GameObject* o) {
    if (!o->activeInHierarchy()) return;
    float dd = distance(o);
    // The strict comparison keeps the first of several targets at the same distance, so the order
    // of the search decides ties.
    if (!best || dd < best_dd) best = o, best_dd = dd;
  };
  if (g.registry.gamemanager->gameMode != GameMode::Mine) {
    ForEachTarget(g, consider);
    return best;
  }
  // The mine holds thousands of ores: chunks that lie wholly further than the nearest ore found
  // so far are passed over. The nearest chunks are searched first for a close bound, then the
  // game's own order picks among ores at the same distance, as a search of every ore would.
  const std::vector<Ore_Grid*>& chunks = g.registry.mine_m->Spawned_Grid;
  chunk_distance_.resize(chunks.size());
  for (size_t i = 0; i < chunks.size(); i++) {
    const Ore_Grid* chunk = chunks[i];
    const Vec3 c = chunk->transform().position();
    // Bounds are measured once per chunk, relative to its position, and cover broken ores too.
    // They hold as long as the chunk's ores keep their offsets.
    auto it = std::find_if(chunk_bounds_.begin(), chunk_bounds_.end(),
                           [chunk](const ChunkBounds& b) { return b.chunk == chunk; });
    if (it == chunk_bounds_.end()) {
      // The box starts inside out so that the first ore sets both corners. A chunk without ores
      // keeps it and comes out infinitely far away.
      ChunkBounds b{chunk, Vec2(INFINITY), Vec2(-INFINITY)};
      for (const Ore* ore : chunk->Ores) {
        Vec3 p = ore->transform().position() - c;
        b.lo = glm::min(b.lo, Vec2(p.x, p.z));
        b.hi = glm::max(b.hi, Vec2(p.x, p.z));
      }
      chunk_bounds_.push_back(b);
      // Adding to the vector may move its elements, so the iterator has to be taken afresh.
      it = chunk_bounds_.end() - 1;
    }
    Vec2 p(at.x - c.x, at.z - c.z);
    // Gives the gap to the box on each axis, or zero within it. For a box from (-2, -2) to (2, 2)
    // and a player at (5, 0), the gaps are (3, 0) and the squared distance is 9.
    Vec2 d = glm::max(glm::max(it->lo - p, p - it->hi), Vec2(0.f));
    chunk_distance_[i] = d.x * d.x + d.y * d.y;
  }
  for (size_t i = 0; i < chunks.size(); i++) {
    // The first pass looks only at chunks whose box holds the player.
    if (chunk_distance_[i] == 0.f)
      for (Ore* ore : chunks[i]->Ores) consider(ore->gameObject());
  }
  // If the first pass found nothing, the bound is infinite and the second pass visits every chunk.
  const float nearest = best ? best_dd : INFINITY;
  // Only the distance is kept. Keeping the ore as well would let it win a tie against an equally
  // near ore in an earlier chunk.
  best = nullptr;
  for (size_t i = 0; i < chunks.size(); i++) {
    // A chunk exactly at the bound is still searched, since it may hold an ore that ties.
    if (chunk_distance_[i] > nearest) continue;
    for (Ore* ore : chunks[i]->Ores) consider(ore->gameObject());
  }
  return best;
}

void Bot::Aim() {
  GameScene& g = game();
  Player& p = *g.registry.player;
  // While no play is running both sticks are released and the target is forgotten.
  if (!g.registry.gamemanager->is_gaming) {
    SetStick(*g.registry.player->Left_Joystick, Vec2(0.f));
    SetStick(*g.registry.player->Right_Joystick, Vec2(0.f));
    target_ = nullptr;
    return;
  }
  Vec3 at = p.transform().position();
  // In a boss stage the boss is the one to beat: the bot aims at it whenever it stands.
  Monster* boss = g.registry.gamemanager->gameMode == GameMode::Boss
                      ? g.registry.monster_m->Boss_monster
                      : nullptr;
  if (boss && Shown(boss->gameObject())) {
    target_ = boss->gameObject();
  } else if (!Shown(target_)) {
    // A target is kept until it is no longer shown, so the bot does not switch between ores as it
    // walks and searches only when it must.
    target_ = Nearest(at);
  }
  if (!target_) {
    // Nothing in sight: walk on to find more.
    SetStick(*g.registry.player->Left_Joystick, Vec2(0.f, 1.f));
    SetStick(*g.registry.player->Right_Joystick, Vec2(0.f));
    return;
  }
  Vec3 d = target_->transform().position() - at;
  // Height must not count towards the distance that is compared with the reach below.
  d.y = 0.f;
  Vec2 aim = StickToward(d);
  SetStick(*g.registry.player->Right_Joystick, aim);
  // Close in until the target is well within reach, then stand and shoot.
  float reach = p.Attack_Length * 0.7f;
  // With an attack length of 10 the reach is 7: at distance 8 the bot walks on, at 6 it stands
  // still and only aims.
  SetStick(*g.registry.player->Left_Joystick, glm::length(d) > reach ? aim : Vec2(0.f));
}

// Returns whether the console took the click without an error message. The click goes into the
// transcript either way, and callers often try a path that may not be available and use the answer
// to choose the next.
bool Bot::Click(const std::string& path) {
  if (options_.transcript) {
    FlushFrames();
    *options_.transcript << "click " << path << "\n";
  }
  std::ostringstream out;
  bool done = session_->console().Execute("click " + path, out).empty();
  // A press pays at once only where something is claimed.
  Account(in_challenge_ ? kFromChallenges : kFromBonuses);
  return done;
}

bool Bot::BuyUpgrade(int num) {
  Upgrade_manager& u = *game().registry.upgrade_m;
  // This is a reference, so reading the level again after the click shows whether the purchase
  // went through.
  const Upgrade_inform& info = u.Upgrade_list[size_t(num)];
  if (info.Lv >= info.Max_lv || game().registry.gamemanager->Gold < u.Price_return(num))
    return false;
  int before = info.Lv;
  Click(kHud + "Upgrades/Upgrade" + std::to_string(num));
  return info.Lv > before;
}

// Prices are compared afresh after each purchase, since buying changes them. At prices of 50, 30
// and 80 the second is bought; if the gold does not cover it, it covers none of the others either,
// and the loop ends. Returns how many were bought.
int Bot::BuyCheapestUpgrades(int limit) {
  Upgrade_manager& u = *game().registry.upgrade_m;
  int bought = 0;
  for (; bought < limit; bought++) {
    int best = -1;
    for (int i = 0; i < 3; i++) {
      const Upgrade_inform& info = u.Upgrade_list[size_t(i)];
      if (info.Lv >= info.Max_lv) continue;
      if (best < 0 || u.Price_return(i) < u.Price_return(best)) best = i;
    }
    if (best < 0 || !BuyUpgrade(best)) break;
  }
  return bought;
}

void Bot::EnterBestMine() {
  Mine_manager& m = *game().registry.mine_m;
  int best = m.Stage_num;
  // Searches from the deepest mine upwards and stops above the present one, so the bot never moves
  // to a shallower mine.
  for (int i = int(m.Mine_Balance.size()) - 1; i > m.Stage_num; i--) {
    if (m.Is_EnterAble(i)) {
      best = i;
      break;
    }
  }
  if (best == m.Stage_num) return;
  Click(kHud + "Menu/Mines");
  Click("UI/Mine/MinePopup/Frame/Mine" + std::to_string(best) + "/Unlocked/Enter");
  Click("UI/Mine/MinePopup/Frame/Close");
  // The stage is read after the clicks, so an entry that was refused does not count as reached.
  deepest_mine_ = std::max(deepest_mine_, m.Stage_num);
  target_ = nullptr;
}

BigNumber Bot::RebirthPayout() const {
  return session_->game().registry.rebirth->Get_RebirthValue();
}

bool Bot::Rebirth() {
  Click(kHud + "Menu/Rebirth");
  // The plain start is pressed when the triple offer is missed or cannot be clicked.
  bool started = (!MissesOffer() && Click("UI/Mine/RebirthPopup/Frame/Triple")) ||
                 Click("UI/Mine/RebirthPopup/Frame/Start");
  // The reward is granted a frame later; the animation then runs its two seconds.
  for (int i = 0; i < 2 && !game().registry.rebirth->animating(); i++) Frame();
  // A press counts as a rebirth only if the animation really began. The frames until its end are
  // stepped here, so game time passes within the policy's call.
  started = started && game().registry.rebirth->animating();
  while (game().registry.rebirth->animating()) Frame();
  Click("UI/Mine/RebirthPopup/Frame/Close");
  if (started) rebirths_++;
  target_ = nullptr;
  return started;
}

int Bot::BuyWeapons(int limit) {
  Weapon_manager& w = *game().registry.weapon_m;
  Gamemanager& gm = *game().registry.gamemanager;
  const std::string frame = "UI/Mine/WeaponPopup/Frame/Weapon";
  bool open = false;
  int bought = 0;
  for (; bought < limit; bought++) {
    // The best weapon owned, or the first one when none is.
    int best = 0;
    for (int i = 0; i < int(w.weapons.size()); i++)
      if (w.weapons[size_t(i)].Lv > 0) best = i;
    // The best weapon is raised to its top level before the following one is considered. If weapon
    // 1 is the best and at kMaxLevel, next is 2, which is bought first when its level is 0.
    int next = best;
    if (w.weapons[size_t(best)].Lv >= Weapon_manager::kMaxLevel) next = best + 1;
    // The range test has to come first, because the calls after it use `next` as an index.
    if (next >= int(w.weapons.size()) || !w.Is_PhraseAble(next) || gm.Ruby < w.Price_return(next))
      break;
    if (!open) open = Click(kHud + "Menu/Weapons");
    int before = w.weapons[size_t(next)].Lv;
    std::string card = frame + std::to_string(next);
    if (!Click(card + (before == 0 ? "/Locked/Buy/Button" : "/Owned/Upgrade"))) break;
    // An unchanged level means the purchase was refused; stopping here keeps the same card from
    // being tried again and leaves it out of the count.
    if (w.weapons[size_t(next)].Lv == before) break;
    if (w.Selected_num != next) Click(card + "/Owned/Select");
  }
  if (open) Click("UI/Mine/WeaponPopup/Frame/Close");
  return bought;
}

int Bot::BuyInforce(int keep, int limit) {
  Inforce_manager& f = *game().registry.inforce_m;
  Gamemanager& gm = *game().registry.gamemanager;
  bool open = false;
  int bought = 0;
  for (; bought < limit; bought++) {
    int best = -1;
    for (int i = 0; i < kInforceCount; i++) {
      if (!f.inforce_list[size_t(i)].is_PhraseAble()) continue;
      if (best < 0 || f.Price_return(Inforce_Type(i)) < f.Price_return(Inforce_Type(best)))
        best = i;
    }
    // The reserve must survive the purchase: with 120 dia, a price of 30 and 100 to keep, 90 would
    // remain and the buying stops.
    if (best < 0 || gm.Dia - f.Price_return(Inforce_Type(best)) < keep) break;
    if (!open) open = Click(kHud + "Menu/Inforce");
    int before = f.inforce_list[size_t(best)].Lv;
    Click("UI/Mine/InforcePopup/Frame/Stat" + std::to_string(best) + "/Buy");
    if (f.inforce_list[size_t(best)].Lv == before) break;
  }
  if (open) Click("UI/Mine/InforcePopup/Frame/Close");
  return bought;
}

namespace {

// A drone's strength as its panel shows it: damage times blast size over the attack interval.
double Strength(const Drone_manager& d, const Item_inform& kind) {
  // Damage 100, blast size 2 and an interval of 0.5 give 100 * 2 / 0.5 = 400.
  return double(d.DamageValue_return(kind)) * d.BoomRange_return(kind) / d.AttackCool_return(kind);
}

// What one draw at `level` may add to the drones in the open slots, per dia: a drone counts for
// the strength it has beyond the weakest one placed, all of it while an open slot stands empty.
double DrawWorth(GameScene& g, int level) {
  const Drone_manager& d = *g.registry.drone_m;
  const Shop_manager& shop = *g.registry.shop_m;
  double weakest = INFINITY;
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    if (!d.Slot_Unlock[size_t(k)]) continue;
    const Item_inform& placed = d.Selected_Item[size_t(k)];
    // An empty open slot brings the weakest down to 0, so a draw's full strength counts. With no
    // open slot it stays infinite, and the draw is worth nothing.
    weakest = std::min(weakest, placed.type == Drone_type::Null ? 0.0 : Strength(d, placed));
  }
  if (weakest == INFINITY) return 0.0;
  const std::vector<float>& percent = shop.Percent_inform[size_t(level)].Percent;
  double worth = 0.0;
  for (int grade = 0; grade < int(percent.size()) && grade < 5; grade++) {
    for (int type = 0; type < 3; type++) {
      Item_inform kind{Drone_type(type), grade, 0};
      // The three types share a grade's chance equally. At 50 percent, each type of strength 30
      // against a weakest of 10 adds 50 / 3 * 20, together 1000; at a price of 100 that is 10 per
      // dia. The percentages are not scaled down, as only the comparison between levels matters.
      worth += percent[size_t(grade)] / 3.0 * std::max(0.0, Strength(d, kind) - weakest);
    }
  }
  return worth / shop.Draw_Price[size_t(level)];
}

}  // namespace

int Bot::DrawDrones(int keep) {
  Shop_manager& shop = *game().registry.shop_m;
  Gamemanager& gm = *game().registry.gamemanager;
  // Normal draws feed the fusions once no draw can better the team.
  const int level = DrawWorth(game(), 1) > DrawWorth(game(), 0) ? 1 : 0;
  const std::string page =
      std::string("UI/Mine/ShopPopup/Frame/DrawPage/") + (level == 1 ? "Epic" : "Normal") + "/Draw";
  bool open = false;
  int drawn = 0;
  for (int batch = 2; batch >= 0; batch--) {
    const int count = Shop_manager::kBatches[batch];
    // A batch size is repeated while `keep` dia would remain, then the next lower index is tried.
    // Prices run in threes per level, so level 1 with batch 2 reads entry 5.
    while (gm.Dia - shop.Price_return(level * 3 + batch) >= keep) {
      if (!open) open = Click(kHud + "Menu/Shop");
      int before = gm.Dia;
      Click(page + std::to_string(count));
      // The balance is compared straight after the click, before any frame can add income, so no
      // change means the draw was refused.
      if (gm.Dia == before) break;
      // The cards turn one by one; the result is confirmed once all are shown.
      for (double t = 0; t < Shop_manager::kRevealInterval * count + 0.1; t += options_.frame)
        Frame();
      Click("UI/Mine/ShopPopup/Frame/Result/Confirm");
      drawn += count;
    }
  }
  if (open) Click("UI/Mine/ShopPopup/Frame/Close");
  return drawn;
}

// The order matters: slots are opened first, then spare drones are fused, and only then are the
// slots filled, so that new slots and fused drones are both used at once.
void Bot::ManageDrones(int keep) {
  Drone_manager& d = *game().registry.drone_m;
  Gamemanager& gm = *game().registry.gamemanager;
  Click(kHud + "Menu/Drones");
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    if (!d.Slot_Unlock[size_t(k)] && gm.Dia - d.Slot_Price[size_t(k)] >= keep)
      Click(kDrones + "Slots/Slot" + std::to_string(k) + "/Locked/Unlock");
  }
  // Brings up the card of one kind, which has to happen before its fusion or placing button is
  // pressed.
  auto show = [&](const Item_inform& kind) {
    Click(kDrones + "Inventory");
    Click(kDrones + "Items/Tabs/Tab" + std::to_string(kind.Degree));
    Click(kDrones + "Items/Pages/Grade" + std::to_string(kind.Degree) + "/Card" +
          std::to_string(Drone_manager::Item_index(kind)));
  };
  // Fusions, lowest kinds first, so that what they make can fuse again.
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform kind = Drone_manager::Item_at(i);
    for (int guard = 0;
         kind.Star < 3 && d.Drone_Gasu_return(kind) >= Drone_manager::kFusionCount && guard < 100;
         guard++) {
      int before = d.Drone_Gasu_return(kind);
      show(kind);
      Click(kDrones + "Inform/Panel/Fusion");
      // A fusion that leaves the count unchanged was refused. Together with the limit of 100
      // rounds this makes sure the loop ends.
      if (d.Drone_Gasu_return(kind) == before) break;
    }
  }
  // The strongest kinds owned into the slots, by the figures their panels show.
  auto rank = [&d](const Item_inform& k) {
    // An empty slot ranks below any drone, even one of strength 0, so it is always worth filling.
    return k.type == Drone_type::Null ? -1.0 : Strength(d, k);
  };
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    if (!d.Slot_Unlock[size_t(k)]) continue;
    int best = -1;
    for (int i = 0; i < Drone_manager::kKinds; i++) {
      Item_inform kind = Drone_manager::Item_at(i);
      // This counts drones outside the slots and is read again for every slot, because placing one
      // changes what is left.
      if (d.Drone_Gasu_return(kind) <= 0) continue;
      if (best < 0 || rank(kind) > rank(Drone_manager::Item_at(best))) best = i;
    }
    // Only a strictly stronger drone replaces the placed one, which avoids swapping equals at each
    // decision.
    if (best < 0 || rank(Drone_manager::Item_at(best)) <= rank(d.Selected_Item[size_t(k)]))
      continue;
    show(Drone_manager::Item_at(best));
    Click(kDrones + "Inform/Panel/Owned/Place");
    Click(kDrones + "Picker/Panel/Slot" + std::to_string(k));
  }
  Click(kDrones + "Inform/Panel/Close");
  Click(kDrones + "Items/Close");
  Click(kDrones + "Close");
}

int Bot::NextSlotPrice() const {
  const Drone_manager& d = *session_->game().registry.drone_m;
  for (int k = 0; k < Drone_manager::kSlots; k++)
    if (!d.Slot_Unlock[size_t(k)]) return d.Slot_Price[size_t(k)];
  // Zero tells the caller that no slot is left to unlock.
  return 0;
}

int Bot::IdleDrones() const {
  const Drone_manager& d = *session_->game().registry.drone_m;
  int n = 0;
  for (int i = 0; i < Drone_manager::kKinds; i++)
    n += d.Drone_Gasu_return(Drone_manager::Item_at(i));
  return n;
}

void Bot::ClaimBonuses() {
  // Each new bonus offer is judged once (its clock started again since the last look): a
  // careless player passes over some for good, and the next offer replaces them.
  const float cool = game().registry.reward_m->Bonus_Cool_now;
  if (cool < bonus_cool_seen_) bonus_noticed_ = !MissesOffer();
  bonus_cool_seen_ = cool;
  if (bonus_noticed_) Click(kHud + "Challenges/Bonus/Claim");
  Mine_manager& m = *game().registry.mine_m;
  bool open = false;
  for (size_t n = 0; n < m.Ore_Accum.size(); n++) {
    if (m.Ore_Accum[n] < Mine_manager::kCollectionGoal || m.OreAccumBonus_Get[n]) continue;
    // Unlike the bonus above, a missed collection reward is not lost: it is judged again at the
    // next call.
    if (MissesOffer()) continue;
    if (!open) open = Click(kHud + "Menu/Collection");
    Click("UI/Mine/CollectionPopup/Frame/Sample" + std::to_string(n));
  }
  if (open) Click("UI/Mine/CollectionPopup/Frame/Close");
}

bool Bot::StartChallenge(GameMode mode) {
  Script_manager& r = game().registry;
  const std::string name(GameModeName(mode));
  Ticket* ticket = mode == GameMode::Infinite  ? r.inf_m->ticket
                   : mode == GameMode::GoldBox ? r.goldbox_m->ticket
                   : mode == GameMode::Boss    ? r.monster_m->ticket
                                               : nullptr;
  // A mode without a ticket, such as the mine, ends here as well.
  if (!ticket || ticket->Ticket_now <= 0) return false;
  Click(kHud + "Challenges/" + name);
  // Boss stages open on a picker; the stage shown first is the next one to clear.
  if (mode == GameMode::Boss) Click("UI/Mine/BossPopup/Frame/Enter");
  // Success is read from the game mode, not from the clicks; after a refusal the boss picker may
  // still be open and is closed.
  if (game().registry.gamemanager->gameMode != mode) {
    Click("UI/Mine/BossPopup/Frame/Close");
    return false;
  }
  // Record reads index 0 as infinite, 1 as gold box and 2 as boss runs, so the values of GameMode
  // must keep that order, starting at 1.
  runs_[int(mode) - 1]++;
  in_challenge_ = true;
  target_ = nullptr;
  return true;
}

void Bot::FinishChallenge() {
  GameScene& g = game();
  if (g.registry.gamemanager->gameMode == GameMode::Mine) {
    in_challenge_ = false;
    return;
  }
  if (g.registry.gamemanager->is_gaming) return;
  // The run is over: the bonus (a free triple), then home.
  const std::string ui = "UI/" + std::string(GameModeName(g.registry.gamemanager->gameMode)) + "/";
  // The popup depends on the mode and the outcome, so each path is tried until one can be clicked.
  bool bonus = !MissesOffer() && (Click(ui + "ResultPopup/Frame/Bonus") ||
                                  Click(ui + "ResultPopup/Frame/Bonus/BonusButton") ||
                                  Click(ui + "VictoryPopup/Frame/Bonus"));
  if (bonus) Frame();  // paid a frame later
  Click(ui + "ResultPopup/Frame/Leave") || Click(ui + "VictoryPopup/Frame/Leave") ||
      Click(ui + "DefeatPopup/Frame/Leave");
  Click("UI/Mine/BossPopup/Frame/Close");
  // If leaving did not work, the flag stays set and Play tries again on the next frame.
  if (g.registry.gamemanager->gameMode == GameMode::Mine) in_challenge_ = false;
}

void Bot::Record() {
  GameScene& g = game();
  Gamemanager& gm = *g.registry.gamemanager;
  Sample s;
  // Rounds because the clock can lie slightly off the full minute.
  s.minute = int(std::lround(clock_ / kMinute));
  s.gold = gm.Gold.ToDouble();
  s.ruby = gm.Ruby.ToDouble();
  s.all_gold = gm.ALL_Accum_Gold.ToDouble();
  s.power = gm.Power.ToDouble();
  s.dia = gm.Dia;
  for (int i = 0; i < 3; i++) s.upgrade[i] = g.registry.upgrade_m->Upgrade_list[size_t(i)].Lv;
  // Later weapons overwrite earlier ones, so the sample keeps the highest one owned.
  for (int i = 0; i < int(g.registry.weapon_m->weapons.size()); i++) {
    if (g.registry.weapon_m->weapons[size_t(i)].Lv > 0)
      s.weapon = i, s.weapon_lv = g.registry.weapon_m->weapons[size_t(i)].Lv;
  }
  // The deepest mine ever seen is reported, so the column does not drop when the bot is in a
  // shallower one.
  deepest_mine_ = std::max(deepest_mine_, g.registry.mine_m->Stage_num);
  s.mine = deepest_mine_;
  s.rebirths = rebirths_;
  Drone_manager& d = *g.registry.drone_m;
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform k = Drone_manager::Item_at(i);
    int n = d.Drone_Gasu_return(k);
    for (const Item_inform& slot : d.Selected_Item) {
      // Each matching slot adds one to the drones lying idle: two spare and one placed count as 3.
      n += slot.type == k.type && slot.Degree == k.Degree && slot.Star == k.Star;
    }
    s.drones_by_grade[k.Degree] += n;
    s.drones_by_star[k.Star] += n;
  }
  s.boss_cleared = g.registry.monster_m->Max_Clear_Lv;
  int ores = 0;
  for (int n : g.registry.mine_m->Ore_Accum) ores += n;
  // Ores are the difference since the last sample, whereas the runs and the earnings below are
  // totals since the bot began.
  s.ores = ores - ores_seen_;
  ores_seen_ = ores;
  s.infinite_runs = runs_[0];
  s.goldbox_runs = runs_[1];
  s.boss_runs = runs_[2];
  s.sessions = sessions_;
  s.earned = earned_;
  samples_.push_back(s);
}

}  // namespace sim
