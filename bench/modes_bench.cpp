// The challenge runs' costs in the real scene. Counters:
//   frame_pct  time per fixed step in percent of one 60 Hz frame (16.7 ms)
//   allocs     heap allocations per step after warm-up (the goal is 0)
//   in_flight  bullets in flight, averaged over the measured steps
//   moves      window moves per step (a column leaves and one is loaded)
//   broken     ores destroyed per step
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
#include "modes/infinite_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "temp_dir.h"

namespace {

// Five drones attacking every step they see ore, and a gunner firing every step whose shots
// break the early ores.
void FullLoad(GameScene& g) {
  bench_game::PlaceFiringDrones(g);
  bench_game::SetGunCooldown(g, 0.01f);
  g.registry.upgrade_m->Upgrade_list[0].Lv = 200;
  g.registry.player->Balance_reload();
}

// Bullets of the pool launched down the corridor (a fan around +x) until 50 are in flight.
void TopUp(GameScene& g, int step) { bench_game::TopUpBullets(g, step, 60.f, 60.f); }

// One Infinite-mode fixed step at full load: the gunner and five drones firing down the
// corridor, 50 bullets in flight, ores broken, scored and paid, and the player carried one column
// further every 25 steps, so the window moves (a column back to the pool, one loaded whole).
// Every 2000 steps the run starts again (out of the timing), as the clock would end it.
void BM_InfiniteStep(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartWithoutAutosave(dir, state);
  if (!s) return;
  GameScene& g = s->game();
  Infinite_manager& inf = *g.registry.inf_m;
  FullLoad(g);
  g.registry.player->Right_Joystick->SetValue({0.f, 1.f});
  int step = 0, moves = 0;
  auto restart = [&] {
    inf.Game_Exit();
    inf.Game_Enter();
    inf.TimeLimit_now = 1e9f;
  };
  auto prepare = [&] {
    if (step % 2000 == 0) restart();
    if (step % 25 == 24) {
      Vec3 at = g.registry.player->transform().position();
      g.registry.player->Warp(Vec3(8.f * float(inf.Origin_PlayerGrid + 1) + 1.f, at.y, 0.f));
      moves++;
    }
    TopUp(g, step);
  };
  for (int i = 0; i < 600; i++, step++) {  // warm-up: every buffer at its working size
    prepare();
    g.Step(Time::kFixedDeltaTime);
  }
  moves = 0;
  int64_t broken = 0, allocs = 0;
  double in_flight = 0.0;
  WorkTimer timer;
  for (auto _ : state) {
    state.PauseTiming();
    int score = inf.Score_now;
    prepare();
    state.ResumeTiming();
    timer.Start();
    StartCountingAllocations();
    g.Step(Time::kFixedDeltaTime);
    allocs += StopCountingAllocations();
    timer.Stop();
    step++;
    broken += inf.Score_now >= score ? inf.Score_now - score : inf.Score_now;
    int n = 0;
    for (GameObject* b : g.registry.polling_m->Polling_List[size_t(Objects_Type::Bullet)].Objects)
      n += b->activeSelf();
    in_flight += n;
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  state.counters["in_flight"] = in_flight / double(state.iterations());
  state.counters["moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
  state.counters["broken"] = benchmark::Counter(double(broken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InfiniteStep)->Unit(benchmark::kMicrosecond);

}  // namespace
