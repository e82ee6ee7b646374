// The gold box run's costs in the real scene. Counters:
//   frame_pct  time per fixed step in percent of one 60 Hz frame (16.7 ms)
//   allocs     heap allocations per step after warm-up (the goal is 0), packing included
//   boxes_per_s  boxes destroyed per game second
//   packs      cells packed per step on average (the window moving)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_game.h"
#include "combat/bullet.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "modes/goldbox_manager.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "progression/weapon_manager.h"
#include "temp_dir.h"

namespace {

// The window moves by one cell this often, packing five cells anew: a player crossing a cell in
// half a second, faster than any walks.
constexpr int kStepsPerCell = 25;

int DestroyedBoxes(const GoldBox_manager& m) {
  int n = 0;
  for (const GoldBox_Grid* c : m.Spawned_Grid) {
    for (const auto& pool : c->Box_list) {
      for (const GoldBox* b : pool.Spawned_list) n += b->is_Die;
    }
  }
  return n;
}

// One fixed step of a gold box run at full load: the player firing every step with 50 bullets of
// the pool in flight, five drones attacking every step, boxes hit, pulsing, destroyed and paid
// with their floating numbers, and the window of cells moving east by a cell every 25 steps
// (five cells packed anew). The clock is held so that the run never ends.
void BM_GoldBoxStep(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartWithoutAutosave(dir, state);
  if (!s) return;
  GameScene& g = s->game();
  bench_game::SetGunCooldown(g, 0.01f);
  bench_game::PlaceFiringDrones(g);
  g.registry.player->Balance_reload();
  GoldBox_manager& m = *g.registry.goldbox_m;
  m.Game_Enter();
  g.registry.player->Right_Joystick->SetValue({1.f, 0.3f});
  Player& p = *g.registry.player;
  int steps = 0, packs = 0, destroyed = 0;
  auto step = [&] {
    bench_game::TopUpBullets(g, steps);
    if (steps % kStepsPerCell == 0) {
      // A cell east: the window follows, whatever boxes stand where the player lands.
      Vec3 at = p.transform().position() + Vec3(GoldBox_manager::kCellSize, 0.f, 0.f);
      p.Warp(at);
      packs += 5;
    }
    int before = DestroyedBoxes(m);
    g.Step(Time::kFixedDeltaTime);
    destroyed += std::max(0, DestroyedBoxes(m) - before);
    m.TimeLimit_now = m.TimeLimit_max;
    steps++;
  };
  for (int i = 0; i < 500; i++) step();  // warm-up: every buffer at its working size
  steps = packs = destroyed = 0;
  bench_game::TimeEach(state, step);
  state.counters["boxes_per_s"] = double(destroyed) / (double(steps) * Time::kFixedDeltaTime);
  state.counters["packs"] = benchmark::Counter(double(packs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GoldBoxStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// The window moving by one cell diagonally, the most a step can ask: nine cells back to the pool
// and nine packed anew (up to 96 boxes each), with the physics re-sync of their colliders that
// the next fixed step does.
void BM_GoldBoxWindowMove(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::Start(dir, state);
  if (!s) return;
  GoldBox_manager& m = *s->game().registry.goldbox_m;
  m.Game_Enter();
  Physics& physics = s->scene().physics();
  auto move = [&] {
    m.Grid_Move(m.Origin_PlayerGrid, m.Origin_PlayerGrid + Vec2Int{1, 1});
    physics.SyncTransforms();
  };
  for (int i = 0; i < 4; i++) move();
  bench_game::TimeEach(state, move);
}
BENCHMARK(BM_GoldBoxWindowMove)->Unit(benchmark::kMicrosecond);
