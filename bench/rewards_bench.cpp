// The reward timers' costs in the real scene: an idle Mine-mode frame while the three ticket
// counters regenerate (each rewrites its countdown text every fixed step) and the bonus timer
// runs. Counters:
//   frame_pct     time per frame in percent of one 60 Hz frame (16.7 ms)
//   allocs        heap allocations per frame after warm-up (the goal is 0)
//   offer_allocs  heap allocations of one bonus offer (one per bonus interval; measured apart)
//   claim_allocs  heap allocations of claiming it (a tap; measured apart)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_game.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "rewards/reward_manager.h"
#include "temp_dir.h"

namespace {

// Every counter below its maximum with both texts on a label, as its entry button shows them;
// the interval is long enough that no ticket is regained while measured.
void RegenerateTickets(GameScene& g) {
  Script_manager& m = g.registry;
  for (Ticket* t : {m.inf_m->ticket, m.goldbox_m->ticket, m.monster_m->ticket}) {
    if (!t->Ticket_txt) t->Ticket_txt = &g.scene.CreateObject("Count").AddComponent<TextLabel>();
    if (!t->Cool_txt) t->Cool_txt = &g.scene.CreateObject("Countdown").AddComponent<TextLabel>();
    t->Ticket_cool_max = 1e6f;
    t->First_reload(0);
  }
}

void BM_RewardTimersFrame(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartWithoutAutosave(dir, state);
  if (!s) return;
  GameScene& g = s->game();
  RegenerateTickets(g);
  Reward_manager& r = *g.registry.reward_m;
  r.Bonus_Cool_max = 1e9f;  // offers are measured apart
  StartCountingAllocations();
  r.Bonus_Start();
  const int64_t offer_allocs = StopCountingAllocations();
  StartCountingAllocations();
  r.Bonus_AD_View();
  const int64_t claim_allocs = StopCountingAllocations();
  for (int i = 0; i < 200; i++) g.Step(1.f / 60.f);  // warm-up
  bench_game::TimeEach(state, [&] { g.Step(1.f / 60.f); });
  state.counters["offer_allocs"] = double(offer_allocs);
  state.counters["claim_allocs"] = double(claim_allocs);
}
BENCHMARK(BM_RewardTimersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
