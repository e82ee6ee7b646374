// One frame of the real scene with every motion effect of the interface and the world running.
// Counters:
//   frame_pct  time per frame in percent of one 60 Hz frame (16.7 ms)
//   allocs     heap allocations per frame after warm-up (the goal is 0)
//   routines   motion routines live in a frame on average (squash, pop-ins, reveal, beats,
//              hit pulses, recoil)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_game.h"
#include "core/gamemanager.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "modes/goldbox_manager.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "progression/weapon_manager.h"
#include "temp_dir.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"

namespace {

// The panel is shown anew this often, so its pop-in and its reveal are always under way.
constexpr int kFramesPerShow = 20;
// The held button is pressed and released in turns this long, so it is always moving.
constexpr int kFramesPerPress = 8;

int MotionRoutines(const Scene& scene) {
  int n = 0;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      const Component* k = c.get();
      bool motion = dynamic_cast<const Bounce*>(k) || dynamic_cast<const BounceBtn*>(k) ||
                    dynamic_cast<const BounceStart*>(k) || dynamic_cast<const Bounce_Anim*>(k) ||
                    dynamic_cast<const Shoot_Bounce*>(k);
      if (motion) n += k->liveRoutines();
    }
  }
  return n;
}

// A gold box run with the player firing into the boxes (their hit pulses, the gun's recoil, the
// impacts' timed hides), and over it the run's end panel shown again every 20 frames: its
// pop-in, its figures revealed in turn with their own pop-ins, the offer's endless beat, the
// drifting pattern, and its leave button squashed and released every 8 frames.
void BM_MotionFrame(benchmark::State& state) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = bench_game::StartWithoutAutosave(dir, state);
  if (!s) return;
  GameScene& g = s->game();
  bench_game::SetGunCooldown(g, 0.05f);
  GoldBox_manager& m = *g.registry.goldbox_m;
  m.Game_Enter();
  g.registry.player->Right_Joystick->SetValue({1.f, 0.3f});
  Button* leave = g.scene.Find("UI/GoldBox/ResultPopup/Frame/Leave")->GetComponent<Button>();
  int frame = 0;
  int64_t routines = 0, samples = 0;
  auto step = [&] {
    if (frame % kFramesPerShow == 0) {
      g.registry.ui_m->ClosePopup(GameMode::GoldBox, popup::Result);
      g.registry.ui_m->ShowPopup(GameMode::GoldBox, popup::Result);
      m.BonusBtn_obj->SetActive(true);
    }
    if (frame % kFramesPerPress == 0) leave->PointerDown();
    if (frame % kFramesPerPress == kFramesPerPress / 2) leave->PointerUp();
    g.Step(1.f / 60.f);
    m.TimeLimit_now = m.TimeLimit_max;
    frame++;
  };
  for (int i = 0; i < 600; i++) step();  // warm-up: every buffer at its working size
  WorkTimer timer;
  int64_t allocs = 0;
  for (auto _ : state) {
    timer.Start();
    StartCountingAllocations();
    step();
    allocs += StopCountingAllocations();
    timer.Stop();
    if (frame % 16 == 0) {  // a walk over the whole scene: sampled, outside the timer
      routines += MotionRoutines(g.scene);
      samples++;
    }
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  state.counters["routines"] = samples ? double(routines) / double(samples) : 0.0;
}
BENCHMARK(BM_MotionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
