// The boss run's cost in the real scene. Counters:
//   frame_pct  time per fixed step in percent of one 60 Hz frame (16.7 ms)
//   allocs     heap allocations per step after warm-up (the goal is 0)
//   minions    minions standing at the end (28: none fell)
//   minions_hit  of them, those the blasts have reached
//   boss_hit   1 when the blasts reach the boss too (its bar and the HUD's figure redrawn)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_game.h"
#include "combat/bullet.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "modes/monster_manager.h"
#include "platform/scene.h"
#include "progression/weapon_manager.h"
#include "temp_dir.h"

namespace {

// One fixed step of a boss run at full load: the boss and 28 minions standing, the player firing
// every step with 50 bullets of the pool in flight across the arena, every blast hitting
// monsters (bars, hit pulses, floating numbers). The stage is one whose monsters outlast the
// benchmark, and the clock is held, so that the load stays the same.
void BM_BossStep(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartWithoutAutosave(dir, state);
  if (!s) return;
  GameScene& g = s->game();
  bench_game::SetGunCooldown(g, 0.01f);
  g.registry.player->Balance_reload();
  g.registry.player->Boom_range = 2.f;  // a blast reaches a minion's neighbours too
  Monster_manager& m = *g.registry.monster_m;
  m.Max_Clear_Lv = Monster_manager::kLastStage;
  m.Spawn_Cool_max = 1e9f;  // the first wave's 28 stay the only minions
  m.Panel_reload(30);
  m.Game_Enter();
  if (m.Spawned_monster.size() != 28u) {
    state.SkipWithError("the run did not start with 28 minions");
    return;
  }
  // Between the boss and its inner ring of minions, in reach of both.
  g.registry.player->Warp(m.Boss_monster->transform().position() + Vec3(0.f, 0.f, -2.6f));
  g.registry.player->Right_Joystick->SetValue({0.2f, 1.f});
  int steps = 0;
  auto step = [&] {
    bench_game::TopUpBullets(g, steps);  // all round: monsters stand on every side
    g.Step(Time::kFixedDeltaTime);
    m.TimeLimit_now = m.TimeLimit_max;
    steps++;
  };
  auto hits = [&] {
    int n = 0;
    // A hit shows the monster's bar (its health may not move: the stage's health has two
    // digits, far above the damage).
    for (const Monster* mon : m.Spawned_monster) n += mon->Canvas_obj->activeSelf();
    return n;
  };
  for (int i = 0; i < 500; i++) step();  // warm-up: every buffer at its working size
  steps = 0;
  bench_game::TimeEach(state, step);
  state.counters["minions_hit"] = double(hits());
  state.counters["minions"] = double(m.Spawned_monster.size());
  state.counters["boss_hit"] = double(m.Boss_monster->Canvas_obj->activeSelf());
  if (!g.registry.gamemanager->is_gaming) state.SkipWithError("the run ended during the benchmark");
}
BENCHMARK(BM_BossStep)->Unit(benchmark::kMicrosecond);

}  // namespace
