// Pseudo-random numbers. Integer ranges include the lower and exclude the upper bound; float
// ranges include both ends. The mappings to ranges are our own so that results are the same with
// every standard library.
#pragma once

#include <array>
#include <cstdint>

// splitmix64: one step of a small generator that is the same on every platform; it also seeds the
// others.
uint64_t SplitMix64(uint64_t& state);

// The engine's unseeded generator (xoshiro256**): seeded from the system at start; tests and the
// headless runner fix the seed.
class EngineRandom {
 public:
  EngineRandom();  // seeded from the system clock and device entropy
  explicit EngineRandom(uint64_t seed) { Seed(seed); }
  void Seed(uint64_t seed);

  int Range(int lo, int hi);        // [lo, hi); lo when hi <= lo
  float Range(float lo, float hi);  // [lo, hi]
  float Value() { return Range(0.f, 1.f); }
  uint64_t NextU64();

 private:
  std::array<uint64_t, 4> s_{};
};

// The field generator's seeded generator: Knuth's subtractive method (lags 55 and 24), the same
// sequence from the same int seed on every platform.
class SeededRandom {
 public:
  explicit SeededRandom(int seed);
  int Range(int lo, int hi);  // [lo, hi); lo when hi <= lo
  double Sample();            // [0, 1)

 private:
  int32_t Next();  // [0, 2^31 - 1)
  std::array<int32_t, 56> table_{};
  int i1_ = 0, i2_ = 21;
};
