// Amounts typed or stored as text, by digit count: within the bound the parse grows with the
// square of the digits, so the reader refuses longer texts after only counting them. Compare
// the refused million digits with the accepted 2000.
#include <benchmark/benchmark.h>

#include <string>

#include "frame_percent.h"
#include "platform/amount_reader.h"

namespace {

void BM_ReadAmountText(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), '7');
  std::string error;
  WorkTimer timer;
  timer.Start();
  for (auto _ : state) benchmark::DoNotOptimize(amount_reader::FromText(text, error));
  timer.Stop();
  state.counters["frame_pct"] = timer.FramePercent(state);
}

}  // namespace

BENCHMARK(BM_ReadAmountText)->Arg(17)->Arg(200)->Arg(2000)->Arg(20000)->Arg(1000000);
