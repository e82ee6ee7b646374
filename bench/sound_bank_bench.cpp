// The client synthesizes every clip at start-up. "frame_pct" is the time per iteration in
// percent of one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include "frame_percent.h"
#include "ui/sound_bank.h"

namespace {

void BM_SynthesizeAllClips(benchmark::State& state) {
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    for (int clip = 0; clip < sound_bank::kClipCount; ++clip)
      benchmark::DoNotOptimize(sound_bank::Synthesize(clip));
    timer.Stop();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

// One clip at a time, to show where the time goes.
void BM_SynthesizeClip(benchmark::State& state) {
  const int clip = static_cast<int>(state.range(0));
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    benchmark::DoNotOptimize(sound_bank::Synthesize(clip));
    timer.Stop();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
}
BENCHMARK(BM_SynthesizeClip)
    ->DenseRange(0, sound_bank::kClipCount - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
