// BigNumber on 17-digit operands, the size of every double-derived amount: the inline 128-bit
// path against the arbitrary-size cpp_int path it falls back to. Compare the pairs side by side.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frame_percent.h"
#include "platform/big_number.h"

namespace {

// Fixed-seed operand pairs: 17 significant digits, either sign, exponents within ±20. The
// aligned pairs share their leading power of ten, so comparing them must align the digits.
struct Operands {
  std::vector<BigNumber> a, b, aligned;
  Operands() {
    std::mt19937_64 rng(17);
    for (int i = 0; i < 1024; ++i) {
      a.push_back(Random(rng));
      b.push_back(Random(rng));
      aligned.push_back(a.back().ToPrecision(9) + 1);
    }
  }
  static BigNumber Random(std::mt19937_64& rng) {
    std::string digits = rng() % 2 ? "-" : "";
    digits += std::to_string(10'000'000'000'000'000ull + rng() % 90'000'000'000'000'000ull);
    return *BigNumber::FromParts(digits, static_cast<int32_t>(rng() % 41) - 20);
  }
};

const Operands& Pairs() {
  static const Operands operands;
  return operands;
}

using Binary = BigNumber (*)(const BigNumber&, const BigNumber&);
using Comparison = int (*)(const BigNumber&, const BigNumber&);

BigNumber Add(const BigNumber& a, const BigNumber& b) { return a + b; }
BigNumber Multiply(const BigNumber& a, const BigNumber& b) { return a * b; }
BigNumber Divide(const BigNumber& a, const BigNumber& b) { return a / b; }
int Compare(const BigNumber& a, const BigNumber& b) {
  const std::weak_ordering order = a <=> b;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void BM_Binary(benchmark::State& state, Binary op) {
  const Operands& p = Pairs();
  size_t i = 0;
  WorkTimer timer;  // around the whole loop: one operation is too short to time alone
  timer.Start();
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(p.a[i], p.b[i]));
    i = (i + 1) % p.a.size();
  }
  timer.Stop();
  state.counters["frame_pct"] = timer.FramePercent(state);
}

void BM_Compare(benchmark::State& state, Comparison op, bool aligned) {
  const Operands& p = Pairs();
  const std::vector<BigNumber>& b = aligned ? p.aligned : p.b;
  size_t i = 0;
  WorkTimer timer;
  timer.Start();
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(p.a[i], b[i]));
    i = (i + 1) % p.a.size();
  }
  timer.Stop();
  state.counters["frame_pct"] = timer.FramePercent(state);
}

BENCHMARK_CAPTURE(BM_Binary, add_fast, &Add);
BENCHMARK_CAPTURE(BM_Binary, add_wide, &BigNumber::WidePath::Add);
BENCHMARK_CAPTURE(BM_Binary, multiply_fast, &Multiply);
BENCHMARK_CAPTURE(BM_Binary, multiply_wide, &BigNumber::WidePath::Multiply);
BENCHMARK_CAPTURE(BM_Binary, divide_fast, &Divide);
BENCHMARK_CAPTURE(BM_Binary, divide_wide, &BigNumber::WidePath::Divide);
BENCHMARK_CAPTURE(BM_Compare, compare_fast, &Compare, false);
BENCHMARK_CAPTURE(BM_Compare, compare_wide, &BigNumber::WidePath::Compare, false);
BENCHMARK_CAPTURE(BM_Compare, compare_aligned_fast, &Compare, true);
BENCHMARK_CAPTURE(BM_Compare, compare_aligned_wide, &BigNumber::WidePath::Compare, true);

}  // namespace
