// Set-up shared by the benchmarks that play the real scene: a new game in a private directory,
// five drones that attack every step they see a target, and the pool's bullets kept in flight.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "combat/bullet.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "persistence/save_system.h"
#include "platform/storage.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "temp_dir.h"
#include "world/mine_manager.h"

namespace bench_game {

constexpr int kBulletsInFlight = 50;

// The game after its first frame, seed 11; null, with the benchmark skipped and the reason
// given, when it cannot start.
inline std::unique_ptr<Session> Start(const test_support::TempDir& dir, benchmark::State& state) {
  std::string error;
  std::unique_ptr<Session> s =
      Session::Create(SessionOptions{.data_dir = dir.path(), .seed = 11}, error);
  if (!s) state.SkipWithError(error.c_str());
  return s;
}

// The late game, as a save: a new game's record with gold past the range of a double, every
// upgrade, weapon and reinforcement at its maximum, the best weapon equipped and five top drones
// (grade 4, star 3: two lasers, two cannons, one normal) in the unlocked slots. Written into
// `dir`, where Start then finds it; false, with the benchmark skipped, when it cannot be.
inline bool WriteLateGameSave(const test_support::TempDir& dir, benchmark::State& state) {
  std::unique_ptr<Session> s = Start(dir, state);
  if (!s) return false;
  const Script_manager& game = s->game().registry;
  SaveData r = SaveData::Capture(game);
  r.Gold = BigNumber::FromParts(123456789, 400);
  r.Accum_Gold = BigNumber::FromParts(1, 401);
  r.ALL_Accum_Gold = BigNumber::FromParts(1, 402);
  r.Ruby = BigNumber::FromParts(1, 350);
  r.Dia = 2000000000;
  r.Weapon_Lv.assign(game.weapon_m->weapons.size(), Weapon_manager::kMaxLevel);
  r.Selected_num = int(game.weapon_m->weapons.size()) - 1;
  r.Upgrade_Lv.clear();
  for (const Upgrade_inform& u : game.upgrade_m->Upgrade_list) r.Upgrade_Lv.push_back(u.Max_lv);
  r.Inforce_lv.clear();
  for (const Inforce_inform& i : game.inforce_m->inforce_list) r.Inforce_lv.push_back(i.MaxLv);
  r.DroneSelected_Item.clear();
  for (Drone_type t : {Drone_type::Laser, Drone_type::Laser, Drone_type::Cannon, Drone_type::Cannon,
                       Drone_type::Normal})
    r.DroneSelected_Item.push_back({t, 4, 3});
  r.DroneSlot_Unlock.assign(Drone_manager::kSlots, true);
  s.reset();  // lets go of the directory
  std::string error;
  if (!storage::WriteFileAtomic(dir.save_file(), r.ToText(), &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// The late game started from WriteLateGameSave's record and the last mine entered.
inline std::unique_ptr<Session> StartLateGame(const test_support::TempDir& dir,
                                              benchmark::State& state) {
  if (!WriteLateGameSave(dir, state)) return nullptr;
  std::unique_ptr<Session> s = Start(dir, state);
  Mine_manager* mine = s ? s->game().registry.mine_m : nullptr;
  if (mine) mine->Game_Enter(int(mine->Mine_name.size()) - 1);
  return s;
}

// Start, with the autosave chain stopped: a steady-load benchmark times the play, not the disk.
inline std::unique_ptr<Session> StartWithoutAutosave(const test_support::TempDir& dir,
                                                     benchmark::State& state) {
  std::unique_ptr<Session> s = Start(dir, state);
  if (s) s->game().registry.gamemanager->CancelAllRoutines();
  return s;
}

// The equipped weapon fires every `seconds` (0.01: a shot every fixed step).
inline void SetGunCooldown(GameScene& g, float seconds) {
  Weapon_manager& w = *g.registry.weapon_m;
  w.weapons[size_t(w.Selected_num)].Attack_Cool = seconds;
}

// Five drones in the slots, two of them lasers, each attacking every fixed step it sees a
// target. The player's next balance reload loads them.
inline void PlaceFiringDrones(GameScene& g) {
  Drone_manager& d = *g.registry.drone_m;
  const Item_inform kinds[] = {{Drone_type::Normal, 4, 3},
                               {Drone_type::Laser, 4, 3},
                               {Drone_type::Cannon, 4, 3},
                               {Drone_type::Laser, 2, 1},
                               {Drone_type::Normal, 1, 0}};
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    const Item_inform& i = kinds[k];
    d.Drone_s[size_t(i.type)].degree_inform[size_t(i.Degree)].Drone_inform[size_t(i.Star)].reload(
        100, 0.01f, 5);
    d.Selected_Item[size_t(k)] = i;
    d.Slot_Unlock[size_t(k)] = true;
  }
}

inline int BulletsInFlight(const GameScene& g) {
  int n = 0;
  for (const GameObject* b :
       g.registry.polling_m->Polling_List[size_t(Objects_Type::Bullet)].Objects)
    n += b->activeSelf();
  return n;
}

// Launches bullets of the pool from the player's muzzle until 49 are in flight (the player's own
// shot comes in the step), their headings spread over `spread` degrees from `from`.
inline void TopUpBullets(GameScene& g, int step, float from = 0.f, float spread = 360.f) {
  Player& p = *g.registry.player;
  for (int i = BulletsInFlight(g); i < kBulletsInFlight - 1; i++) {
    GameObject* o = g.registry.polling_m->Object_Polling(Objects_Type::Bullet);
    float a = from + float((step * 7 + i * 23) % int(spread));
    Vec3 dir = math::Heading(a) * Vec3(0.f, 0.f, 1.f);
    o->GetComponent<Bullet>()->Init(p.Weapon_num, p.Shoot_trans->position(), dir, p.Damage,
                                    p.Boom_range, p.Damage_str, false);
  }
}

// Runs `work` once per iteration, timed and with its heap allocations counted, and reports them
// as the counters frame_pct and allocs (per iteration).
template <class F>
void TimeEach(benchmark::State& state, F&& work) {
  int64_t allocs = 0;
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    StartCountingAllocations();
    work();
    allocs += StopCountingAllocations();
    timer.Stop();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

}  // namespace bench_game
