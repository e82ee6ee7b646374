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
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string SampleHeader() {
  return "minute,gold,ruby,dia,power,all_gold,upgrade0,upgrade1,upgrade2,weapon,weapon_lv,mine,"
         "rebirths,drones_g0,drones_g1,drones_g2,drones_g3,drones_g4,drones_s0,drones_s1,"
         "drones_s2,drones_s3,boss_cleared,ores_per_min,infinite_runs,goldbox_runs,boss_runs";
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
  return row;
}

Bot::Bot(std::unique_ptr<Session> session, const Strategy& strategy)
    : session_(std::move(session)), strategy_(strategy) {
  for (int n : game().registry.mine_m->Ore_Accum) ores_seen_ += n;
}

void Bot::Play(int minutes) {
  const double end = clock_ + minutes * kMinute;
  while (clock_ + 1e-9 < end) {
    if (!in_challenge_ && !game().registry.rebirth->animating() && clock_ >= next_decision_) {
      next_decision_ = clock_ + strategy_.decide_every;
      strategy_.policy(*this, strategy_);
    }
    if (in_challenge_) FinishChallenge();
    Aim();
    Frame();
  }
}

void Bot::Frame() {
  game().Step(kFrame);
  double before = clock_;
  clock_ += kFrame;
  // A sample at each minute's end, whatever the bot was doing then.
  if (std::floor((clock_ + 1e-9) / kMinute) > std::floor((before + 1e-9) / kMinute)) Record();
}

Vec2 Bot::StickToward(Vec3 dir) const {
  Player& p = *session_->game().registry.player;
  Vec3 local = glm::inverse(p.Camera_trans->rotation()) * Vec3(dir.x, 0.f, dir.z);
  Vec2 v(local.x, local.z);
  float length = glm::length(v);
  return length > 1e-6f ? v / length : Vec2(0.f);
}

void Bot::Aim() {
  GameScene& g = game();
  Player& p = *g.registry.player;
  if (!g.registry.gamemanager->is_gaming) {
    g.registry.player->Left_Joystick->SetValue(Vec2(0.f));
    g.registry.player->Right_Joystick->SetValue(Vec2(0.f));
    target_ = nullptr;
    return;
  }
  Vec3 at = p.transform().position();
  if (!Shown(target_)) {
    target_ = nullptr;
    float best = 0.f;
    ForEachTarget(g, [&](GameObject* o) {
      if (!o->activeInHierarchy()) return;
      Vec3 d = o->transform().position() - at;
      float dd = d.x * d.x + d.z * d.z;
      if (!target_ || dd < best) target_ = o, best = dd;
    });
  }
  if (!target_) {
    // Nothing in sight: walk on to find more.
    g.registry.player->Left_Joystick->SetValue(Vec2(0.f, 1.f));
    g.registry.player->Right_Joystick->SetValue(Vec2(0.f));
    return;
  }
  Vec3 d = target_->transform().position() - at;
  d.y = 0.f;
  Vec2 aim = StickToward(d);
  g.registry.player->Right_Joystick->SetValue(aim);
  // Close in until the target is well within reach, then stand and shoot.
  float reach = p.Attack_Length * 0.7f;
  g.registry.player->Left_Joystick->SetValue(glm::length(d) > reach ? aim : Vec2(0.f));
}

bool Bot::Click(const std::string& path) {
  std::ostringstream out;
  return session_->console().Execute("click " + path, out).empty();
}

bool Bot::BuyUpgrade(int num) {
  Upgrade_manager& u = *game().registry.upgrade_m;
  const Upgrade_inform& info = u.Upgrade_list[size_t(num)];
  if (info.Lv >= info.Max_lv || game().registry.gamemanager->Gold < u.Price_return(num))
    return false;
  int before = info.Lv;
  Click(kHud + "Upgrades/Upgrade" + std::to_string(num));
  return info.Lv > before;
}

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
  deepest_mine_ = std::max(deepest_mine_, m.Stage_num);
  target_ = nullptr;
}

BigNumber Bot::RebirthPayout() const {
  return session_->game().registry.rebirth->Get_RebirthValue();
}

bool Bot::Rebirth() {
  Click(kHud + "Menu/Rebirth");
  bool started =
      Click("UI/Mine/RebirthPopup/Frame/Triple") || Click("UI/Mine/RebirthPopup/Frame/Start");
  // The reward is granted a frame later; the animation then runs its two seconds.
  for (int i = 0; i < 2 && !game().registry.rebirth->animating(); i++) Frame();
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
    int next = best;
    if (w.weapons[size_t(best)].Lv >= Weapon_manager::kMaxLevel) next = best + 1;
    if (next >= int(w.weapons.size()) || !w.Is_PhraseAble(next) || gm.Ruby < w.Price_return(next))
      break;
    if (!open) open = Click(kHud + "Menu/Weapons");
    int before = w.weapons[size_t(next)].Lv;
    std::string card = frame + std::to_string(next);
    if (!Click(card + (before == 0 ? "/Locked/Buy/Button" : "/Owned/Upgrade"))) break;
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
    if (best < 0 || gm.Dia - f.Price_return(Inforce_Type(best)) < keep) break;
    if (!open) open = Click(kHud + "Menu/Inforce");
    int before = f.inforce_list[size_t(best)].Lv;
    Click("UI/Mine/InforcePopup/Frame/Stat" + std::to_string(best) + "/Buy");
    if (f.inforce_list[size_t(best)].Lv == before) break;
  }
  if (open) Click("UI/Mine/InforcePopup/Frame/Close");
  return bought;
}

int Bot::DrawDrones(int keep) {
  Shop_manager& shop = *game().registry.shop_m;
  Gamemanager& gm = *game().registry.gamemanager;
  bool open = false;
  int drawn = 0;
  for (int batch = 2; batch >= 0; batch--) {
    const int count = Shop_manager::kBatches[batch];
    while (gm.Dia - shop.Price_return(batch) >= keep) {
      if (!open) open = Click(kHud + "Menu/Shop");
      int before = gm.Dia;
      Click("UI/Mine/ShopPopup/Frame/DrawPage/Normal/Draw" + std::to_string(count));
      if (gm.Dia == before) break;
      // The cards turn one by one; the result is confirmed once all are shown.
      for (double t = 0; t < Shop_manager::kRevealInterval * count + 0.1; t += kFrame) Frame();
      Click("UI/Mine/ShopPopup/Frame/Result/Confirm");
      drawn += count;
    }
  }
  if (open) Click("UI/Mine/ShopPopup/Frame/Close");
  return drawn;
}

void Bot::ManageDrones(int keep) {
  Drone_manager& d = *game().registry.drone_m;
  Gamemanager& gm = *game().registry.gamemanager;
  Click(kHud + "Menu/Drones");
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    if (!d.Slot_Unlock[size_t(k)] && gm.Dia - d.Slot_Price[size_t(k)] >= keep)
      Click(kDrones + "Slots/Slot" + std::to_string(k) + "/Locked/Unlock");
  }
  auto show = [&](const Item_inform& kind) {
    Click(kDrones + "Inventory");
    Click(kDrones + "Items/Tabs/Tab" + std::to_string(kind.Degree));
    Click(kDrones + "Items/Pages/Grade" + std::to_string(kind.Degree) + "/Card" +
          std::to_string(Drone_manager::Item_index(kind)));
  };
  // Fusions, lowest kinds first, so that what they make can fuse again.
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform kind = Drone_manager::Item_at(i);
    for (int guard = 0; kind.Star < drone_kinds::kStarCount - 1 &&
                        d.Drone_Gasu_return(kind) >= Drone_manager::kFusionCount && guard < 100;
         guard++) {
      int before = d.Drone_Gasu_return(kind);
      show(kind);
      Click(kDrones + "Inform/Panel/Fusion");
      if (d.Drone_Gasu_return(kind) == before) break;
    }
  }
  // The strongest kinds owned into the slots: grade first, then star.
  auto rank = [](const Item_inform& k) {
    return k.type == Drone_type::Null ? -1 : k.Degree * drone_kinds::kStarCount + k.Star;
  };
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    if (!d.Slot_Unlock[size_t(k)]) continue;
    int best = -1;
    for (int i = 0; i < Drone_manager::kKinds; i++) {
      Item_inform kind = Drone_manager::Item_at(i);
      if (d.Drone_Gasu_return(kind) <= 0) continue;
      if (best < 0 || rank(kind) > rank(Drone_manager::Item_at(best))) best = i;
    }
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

void Bot::ClaimBonuses() {
  Click(kHud + "Challenges/Bonus/Claim");
  Mine_manager& m = *game().registry.mine_m;
  bool open = false;
  for (size_t n = 0; n < m.Ore_Accum.size(); n++) {
    if (m.Ore_Accum[n] < Mine_manager::kCollectionGoal || m.OreAccumBonus_Get[n]) continue;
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
  if (!ticket || ticket->Ticket_now <= 0) return false;
  Click(kHud + "Challenges/" + name);
  // Boss stages open on a picker; the stage shown first is the next one to clear.
  if (mode == GameMode::Boss) Click("UI/Mine/BossPopup/Frame/Enter");
  if (game().registry.gamemanager->gameMode != mode) {
    Click("UI/Mine/BossPopup/Frame/Close");
    return false;
  }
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
  bool bonus = Click(ui + "ResultPopup/Frame/Bonus") ||
               Click(ui + "ResultPopup/Frame/Bonus/BonusButton") ||
               Click(ui + "VictoryPopup/Frame/Bonus");
  if (bonus) Frame();  // paid a frame later
  Click(ui + "ResultPopup/Frame/Leave") || Click(ui + "VictoryPopup/Frame/Leave") ||
      Click(ui + "DefeatPopup/Frame/Leave");
  Click("UI/Mine/BossPopup/Frame/Close");
  if (g.registry.gamemanager->gameMode == GameMode::Mine) in_challenge_ = false;
}

void Bot::Record() {
  GameScene& g = game();
  Gamemanager& gm = *g.registry.gamemanager;
  Sample s;
  s.minute = int(std::lround(clock_ / kMinute));
  s.gold = gm.Gold.ToDouble();
  s.ruby = gm.Ruby.ToDouble();
  s.all_gold = gm.ALL_Accum_Gold.ToDouble();
  s.power = gm.Power.ToDouble();
  s.dia = gm.Dia;
  for (int i = 0; i < 3; i++) s.upgrade[i] = g.registry.upgrade_m->Upgrade_list[size_t(i)].Lv;
  for (int i = 0; i < int(g.registry.weapon_m->weapons.size()); i++) {
    if (g.registry.weapon_m->weapons[size_t(i)].Lv > 0)
      s.weapon = i, s.weapon_lv = g.registry.weapon_m->weapons[size_t(i)].Lv;
  }
  deepest_mine_ = std::max(deepest_mine_, g.registry.mine_m->Stage_num);
  s.mine = deepest_mine_;
  s.rebirths = rebirths_;
  Drone_manager& d = *g.registry.drone_m;
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform k = Drone_manager::Item_at(i);
    int n = d.Drone_Gasu_return(k);
    for (const Item_inform& slot : d.Selected_Item) {
      n += slot.type == k.type && slot.Degree == k.Degree && slot.Star == k.Star;
    }
    s.drones_by_grade[k.Degree] += n;
    s.drones_by_star[k.Star] += n;
  }
  s.boss_cleared = g.registry.monster_m->Max_Clear_Lv;
  int ores = 0;
  for (int n : g.registry.mine_m->Ore_Accum) ores += n;
  s.ores = ores - ores_seen_;
  ores_seen_ = ores;
  s.infinite_runs = runs_[0];
  s.goldbox_runs = runs_[1];
  s.boss_runs = runs_[2];
  samples_.push_back(s);
}

}  // namespace sim
