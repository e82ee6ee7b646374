// Hash-based value noise for the procedural art. Our own, so textures look the same on every
// platform; `period` makes a pattern wrap so textures tile without seams.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace art {

inline uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
inline uint32_t Hash(int x, int y, uint32_t seed) {
  return Hash(uint32_t(x) * 0x9e3779b1U ^ Hash(uint32_t(y) + seed * 0x85ebca6bU));
}
inline float Unit(uint32_t h) { return float(h & 0xffffffU) / float(0x1000000); }  // [0, 1)
inline float Rand(int x, int y, uint32_t seed) { return Unit(Hash(x, y, seed)); }

inline int Wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

// Smooth value noise in [0, 1].
inline float ValueNoise(Vec2 p, uint32_t seed, int period = 0) {
  int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y));
  float fx = p.x - float(x0), fy = p.y - float(y0);
  auto r = [&](int x, int y) { return Rand(Wrap(x, period), Wrap(y, period), seed); };
  float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
  float a = glm::mix(r(x0, y0), r(x0 + 1, y0), sx);
  float b = glm::mix(r(x0, y0 + 1), r(x0 + 1, y0 + 1), sx);
  return glm::mix(a, b, sy);
}

// Four octaves of value noise, [0, 1].
inline float Fbm(Vec2 p, uint32_t seed, int period = 0) {
  float sum = 0.f, amp = 0.5f, norm = 0.f;
  for (int i = 0; i < 4; i++) {
    sum += amp * ValueNoise(p, seed + uint32_t(i) * 101U, period);
    norm += amp;
    p *= 2.f;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Hue, saturation, value (all 0..1) to RGB.
inline Vec3 Hsv(float h, float s, float v) {
  h = h - std::floor(h);
  Vec3 k = glm::clamp(glm::abs(glm::mod(Vec3(h * 6.f) + Vec3(0.f, 4.f, 2.f), 6.f) - 3.f) - 1.f, 0.f,
                      1.f);
  return v * glm::mix(Vec3(1.f), k, s);
}

}  // namespace art
