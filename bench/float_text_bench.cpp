// Float text on the C library's printf and strtod against the standard library's charconv,
// side by side, in the forms the game uses: amounts to and from binary (every ore hit reads its
// health fraction as a float) and the drone panels' shortest texts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "frame_percent.h"
#include "platform/float_text.h"

namespace {

// One fixed-seed set of 1024 inputs, each held both as a double and as its text at the same index,
// so writing and reading work on the same numbers from run to run.
struct Numbers {
  std::vector<double> values;
  std::vector<std::string> texts;  // 17 significant digits, as amounts are written
  Numbers() {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1024; ++i) {
      // Spans 0.01 to about 100000.01, never zero or negative: a remainder of 123456789 gives
      // 12345.6789 + 0.01 = 12345.6889.
      const double v = double(rng() % 1'000'000'000) * 1e-4 + 0.01;
      values.push_back(v);
      char text[48];
      // Precision 16 counts the digits after the point, so with the leading one there are 17,
      // enough to read back the same double. to_chars writes no terminating null, so the returned
      // end pointer bounds the string.
      texts.emplace_back(
          text, std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 16).ptr);
    }
  }
};

// Built on the first call and shared by every case; BM_FloatText calls it before starting its
// timer, which keeps the set-up out of the figures.
const Numbers& Input() {
  static const Numbers numbers;
  return numbers;
}

enum class Work { kShortest, kScientific16, kReadDouble, kReadFloat };

// The timer spans the whole loop, so the switch and the index step count too, equally for both
// sides of a pair.
void BM_FloatText(benchmark::State& state, bool ours, Work work) {
  const Numbers& n = Input();
  char out[64];
  size_t i = 0;
  WorkTimer timer;
  timer.Start();
  for (auto _ : state) {
    const double v = n.values[i];
    const std::string& t = n.texts[i];
    double d = 0;
    float f = 0;
    switch (work) {
      case Work::kShortest:
        // Narrowed to float first, since the shortest text for a double can need up to 17 digits
        // and a float at most 9.
        benchmark::DoNotOptimize(ours ? float_text::ToChars(out, out + sizeof out, float(v)).ptr
                                      : std::to_chars(out, out + sizeof out, float(v)).ptr);
        break;
      case Work::kScientific16:
        benchmark::DoNotOptimize(
            ours ? float_text::ToChars(out, out + sizeof out, v, std::chars_format::scientific, 16)
                       .ptr
                 : std::to_chars(out, out + sizeof out, v, std::chars_format::scientific, 16).ptr);
        break;
      case Work::kReadDouble:
        if (ours) {
          float_text::FromChars(t.data(), t.data() + t.size(), d);
        } else {
          std::from_chars(t.data(), t.data() + t.size(), d);
        }
        benchmark::DoNotOptimize(d);
        break;
      // The same 17-digit texts, parsed straight into a float rather than through a double.
      case Work::kReadFloat:
        if (ours) {
          float_text::FromChars(t.data(), t.data() + t.size(), f);
        } else {
          std::from_chars(t.data(), t.data() + t.size(), f);
        }
        benchmark::DoNotOptimize(f);
        break;
    }
    i = (i + 1) % n.values.size();
  }
  timer.Stop();
  state.counters["frame_pct"] = timer.FramePercent(state);
}

// Each pair differs only in the flag, so its two rows compare directly.
BENCHMARK_CAPTURE(BM_FloatText, shortest_float_ours, true, Work::kShortest);
BENCHMARK_CAPTURE(BM_FloatText, shortest_float_std, false, Work::kShortest);
BENCHMARK_CAPTURE(BM_FloatText, scientific16_ours, true, Work::kScientific16);
BENCHMARK_CAPTURE(BM_FloatText, scientific16_std, false, Work::kScientific16);
BENCHMARK_CAPTURE(BM_FloatText, read_double_ours, true, Work::kReadDouble);
BENCHMARK_CAPTURE(BM_FloatText, read_double_std, false, Work::kReadDouble);
BENCHMARK_CAPTURE(BM_FloatText, read_float_ours, true, Work::kReadFloat);
BENCHMARK_CAPTURE(BM_FloatText, read_float_std, false, Work::kReadFloat);

}  // namespace
