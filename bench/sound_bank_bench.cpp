// The client synthesizes every clip at start-up. "frames" is the time in 60 Hz frames
// (16.7 ms): time per iteration divided by one frame.
#include <benchmark/benchmark.h>

#include "ui/sound_bank.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_SynthesizeAllClips(benchmark::State& state) {
  for (auto _ : state) {
    for (int clip = 0; clip < sound_bank::kClipCount; ++clip)
      benchmark::DoNotOptimize(sound_bank::Synthesize(clip));
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

// One clip at a time, to show where the time goes.
void BM_SynthesizeClip(benchmark::State& state) {
  const int clip = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sound_bank::Synthesize(clip));
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SynthesizeClip)
    ->DenseRange(0, sound_bank::kClipCount - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
