// The mining loop's costs in the real scene. Counters:
//   frame_pct  time per iteration in percent of one 60 Hz frame (16.7 ms)
//   allocs     heap allocations per iteration after warm-up (the goal is 0)
//   in_flight  bullets in flight, averaged over the measured steps
//   blasts     bullet explosions per step
//   save_allocs  heap allocations of one autosave (it runs every 250 steps; measured apart and
//              kept out of the step)
//   speedup    game seconds played per wall-clock second
//   ores_per_s ores destroyed per game second
//   shots_per_s  the player's shots per game second
//   drone_shots  drone bullets launched and beams fired per step
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_game.h"
#include "combat/bullet.h"
#include "combat/drone.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "persistence/save_system.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"
#include "temp_dir.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace {

using test_support::TempDir;

using bench_game::kBulletsInFlight;

std::unique_ptr<Session> StartGame(const TempDir& dir, benchmark::State& state) {
  return bench_game::Start(dir, state);
}

// The player firing every step into the field with the bullets of the pool topped up to 50 in
// flight (the share the drones add at full load), the field refilled now and then so that the
// shots keep meeting ores.
class FiringMine {
 public:
  explicit FiringMine(Session& s, bool drones = false) : s_(s), g_(s.game()) {
    bench_game::SetGunCooldown(g_, 0.01f);  // a shot every fixed step
    if (drones) bench_game::PlaceFiringDrones(g_);
    g_.registry.player->Balance_reload();  // which loads the drones too
    g_.registry.player->Right_Joystick->SetValue({1.f, 0.3f});
  }

  void Step() {
    TopUp();
    g_.Step(Time::kFixedDeltaTime);
    steps_++;
  }

  int InFlight() const { return bench_game::BulletsInFlight(g_); }

  // Makes every ore of the neighbourhood whole again, as walking away and back would.
  void Refill() {
    Mine_manager& m = *g_.registry.mine_m;
    for (Ore_Grid* chunk : m.Spawned_Grid) {
      chunk->Grid_reload(m.Stage_num * 3, chunk->GridNum,
                         m.Map_Seeds[size_t(m.Seed_index)]
                             .Grid_informs[size_t(m.Get_grid_inform_Num(chunk->GridNum))]);
    }
  }

  int steps() const { return steps_; }

  int DroneAttacks() const {
    int n = 0;
    for (const Drone* d : g_.registry.drone_m->drone_list) n += d->shotsFired() + d->beamsFired();
    return n;
  }

 private:
  void TopUp() { bench_game::TopUpBullets(g_, steps_); }

  Session& s_;
  GameScene& g_;
  int steps_ = 0;
};

int Blasts(const GameScene& g) {
  return g.registry.polling_m->Polling_List[size_t(Objects_Type::Bullet_FX)].Object_Count;
}

// One Mine-mode fixed step at full load: the player firing, 50 bullets in flight, explosions,
// ores destroyed and paid, dust, floating numbers and sounds. With drones:1 also five drones whose
// cooldown lets them attack every step (three launching shots, two firing beams): most steps
// their search finds the cleared field empty and casts its whole fan. With drones:2 the field is
// refilled every 20 steps instead of 250, so that the drones keep finding ore and firing.
void BM_MineFixedStep(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<Session> s = StartGame(dir, state);
  if (!s) return;
  Gamemanager& gm = *s->game().registry.gamemanager;
  gm.CancelAllRoutines();  // the autosave chain
  StartCountingAllocations();
  s->game().Save();  // what each autosave write does
  const int64_t save_allocs = StopCountingAllocations();
  FiringMine mine(*s, state.range(0) >= 1);
  const int refill_every = state.range(0) == 2 ? 20 : 250;
  // Warm-up: every buffer at its working size, the timed bonus's offer text included (an offer
  // comes every two minutes of play, well inside a run of the benchmark).
  s->game().registry.reward_m->Bonus_Start();
  for (int i = 0; i < 400; i++) mine.Step();
  double in_flight = 0.0;
  int64_t blasts = 0;
  int64_t allocs = 0;
  int last_fx = Blasts(s->game());
  const int fx_pool = int(
      s->game().registry.polling_m->Polling_List[size_t(Objects_Type::Bullet_FX)].Objects.size());
  const int attacks_before = mine.DroneAttacks();
  WorkTimer timer;
  for (auto _ : state) {
    if (mine.steps() % refill_every == 0) {
      state.PauseTiming();
      mine.Refill();
      state.ResumeTiming();
    }
    timer.Start();
    StartCountingAllocations();
    mine.Step();
    allocs += StopCountingAllocations();
    timer.Stop();
    in_flight += mine.InFlight();
    int fx = Blasts(s->game());
    blasts += (fx - last_fx + fx_pool) % fx_pool;
    last_fx = fx;
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  state.counters["in_flight"] = in_flight / double(state.iterations());
  state.counters["blasts"] = benchmark::Counter(double(blasts), benchmark::Counter::kAvgIterations);
  state.counters["save_allocs"] = double(save_allocs);
  state.counters["drone_shots"] = benchmark::Counter(double(mine.DroneAttacks() - attacks_before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MineFixedStep)->ArgName("drones")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A strong player: damage that breaks any ore of mine 0 at one hit and a shot every fixed step.
// Walking at the first speed it clears a lane of about 70 ores a second.
void MakeStrong(GameScene& g) {
  g.registry.upgrade_m->Upgrade_list[0].Lv = 300;
  g.registry.upgrade_m->Upgrade_list[1].Lv = Upgrade_manager::kSpeedTableSize - 1;
  g.registry.player->Balance_reload();
}

int OresDestroyed(const GameScene& g) {
  int n = 0;
  for (int count : g.registry.mine_m->Ore_Accum) n += count;
  return n;
}

// Headless play as a bot plays it: 60 frames a game second, the player walking north with both
// sticks held, shooting its way through the field, the neighbourhood following it. The autosave
// is taken every five game seconds as the game does, but by this loop, so that its capture stays
// out of the allocation count; frames in which the save file is written (at most once a
// wall-clock second) are left out of it too.
void Play(benchmark::State& state, GameScene& g) {
  g.registry.gamemanager->CancelAllRoutines();  // the autosave chain, taken over below
  g.registry.player->Left_Joystick->SetValue({0.f, 1.f});
  g.registry.player->Right_Joystick->SetValue({0.f, 1.f});
  constexpr int kFramesPerSave = 5 * 60;
  const float frame = 1.f / 60.f;
  for (int i = 0; i < 10 * 60; i++) g.Step(frame);  // out of the clearing, into the field
  const int ores_before = OresDestroyed(g);
  const int64_t shots_before = g.registry.player->shotsFired();
  int64_t allocs = 0, frames = 0;
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    if (frames % kFramesPerSave == 0) g.saves->Offer(SaveData::Capture(g.registry));
    int writes = g.saves->writes();
    StartCountingAllocations();
    g.Step(frame);
    int64_t n = StopCountingAllocations();
    timer.Stop();
    if (g.saves->writes() == writes) allocs += n;
    frames++;
  }
  const double game_seconds = double(frames) * frame;
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["speedup"] = game_seconds / timer.seconds();
  state.counters["ores_per_s"] = double(OresDestroyed(g) - ores_before) / game_seconds;
  state.counters["shots_per_s"] =
      double(g.registry.player->shotsFired() - shots_before) / game_seconds;
  state.counters["allocs"] = double(allocs) / double(frames);
}

// A new game made strong enough to break mine 0's ores at one hit.
void BM_HeadlessPlay(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<Session> s = StartGame(dir, state);
  if (!s) return;
  MakeStrong(s->game());
  Play(state, s->game());
}
BENCHMARK(BM_HeadlessPlay)->Unit(benchmark::kMicrosecond);

// The late game (bench_game::WriteLateGameSave) in the last mine: the fastest gun and five top
// drones at full fire, every ore broken at one hit.
void BM_LateGamePlay(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartLateGame(dir, state);
  if (s) Play(state, s->game());
}
BENCHMARK(BM_LateGamePlay)->Unit(benchmark::kMicrosecond);

// Recentring the neighbourhood by one chunk while walking east: five chunks back to the pool,
// five refilled (2000 ores) at places not visited before, and the physics re-sync of their
// colliders that the next fixed step does.
void BM_RecentreOneChunk(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<Session> s = StartGame(dir, state);
  if (!s) return;
  Mine_manager& m = *s->game().registry.mine_m;
  Physics& physics = s->scene().physics();
  auto walk_east = [&] {
    m.Grid_Move(m.Origin_PlayerGrid, m.Origin_PlayerGrid + Vec2Int{1, 0});
    physics.SyncTransforms();
  };
  for (int i = 0; i < 4; i++) walk_east();
  bench_game::TimeEach(state, walk_east);
}
BENCHMARK(BM_RecentreOneChunk)->Unit(benchmark::kMicrosecond);

// Entering a mine: all 25 chunks back to the pool and refilled around a new start, and the
// physics re-sync of their colliders that the next fixed step does.
void BM_EnterMine(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<Session> s = StartGame(dir, state);
  if (!s) return;
  Mine_manager& m = *s->game().registry.mine_m;
  Physics& physics = s->scene().physics();
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    m.Game_Enter(0);
    physics.SyncTransforms();
    timer.Stop();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
}
BENCHMARK(BM_EnterMine)->Unit(benchmark::kMicrosecond);

// Start-up: the content read, every field variant's layouts, every value table and the whole
// scene built, and the first frame, which enters mine 0.
void BM_StartUp(benchmark::State& state) {
  TempDir dir;
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    std::unique_ptr<Session> s = StartGame(dir, state);
    benchmark::DoNotOptimize(s.get());
    timer.Stop();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace
