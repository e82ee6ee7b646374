/*
 * Draws pseudo-random numbers from two independent generators. SplitMix64 spreads one seed over
 * the four state words of EngineRandom, whose ranges draw through NextU64. SeededRandom builds a
 * table of 55 values from an int seed, which Next then updates in place for Sample and Range.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

EngineRandom::EngineRandom() {
  std::random_device device;
  uint64_t seed = (uint64_t(device()) << 32) ^ device();
  seed ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  Seed(seed);
}

void EngineRandom::Seed(uint64_t seed) {
  // Each call advances the local seed, so the four words differ and cannot all be zero, a state
  // NextU64 would never leave.
  for (auto& word : s_) word = SplitMix64(seed);
}

uint64_t EngineRandom::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int EngineRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // Multiply-shift keeps the bias below 2^-32 for any span an int can have.
  uint64_t r = NextU64() >> 32;
  // With lo 0, hi 10 and r = 2^31, the product shifted down gives 5.
  return int(int64_t(lo) + int64_t((r * span) >> 32));
}

float EngineRandom::Range(float lo, float hi) {
  // 2^24 + 1 equally likely steps, so both ends can come out exactly.
  uint64_t r = NextU64() % ((1ull << 24) + 1);
  float t = float(r) / float(1 << 24);
  return lo + (hi - lo) * t;
}

SeededRandom::SeededRandom(int seed) {
  constexpr int32_t kBig = 2147483647;
  // Seeds 5 and -5 give the same sequence; INT32_MIN cannot be negated in 32 bits, so it becomes
  // kBig.
  int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
  int32_t mj = 161803398 - subtraction;
  table_[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; i++) {
    // 21 and 55 share no factor, so slots 1 to 54 are each filled once: 21, 42, 8 and so on.
    int ii = (21 * i) % 55;
    table_[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kBig;
    mj = table_[ii];
  }
  for (int k = 1; k < 5; k++) {
    for (int i = 1; i < 56; i++) {
      table_[i] -= table_[1 + (i + 30) % 55];
      if (table_[i] < 0) table_[i] += kBig;
    }
  }
  i1_ = 0;
  i2_ = 21;
}

int32_t SeededRandom::Next() {
  constexpr int32_t kBig = 2147483647;
  if (++i1_ >= 56) i1_ = 1;
  if (++i2_ >= 56) i2_ = 1;
  int32_t r = table_[i1_] - table_[i2_];
  if (r == kBig) r--;
  if (r < 0) r += kBig;
  table_[i1_] = r;
  return r;
}

double SeededRandom::Sample() { return Next() * (1.0 / 2147483647.0); }

int SeededRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  return int(int64_t(lo) + int64_t(Sample() * double(int64_t(hi) - int64_t(lo))));
}
