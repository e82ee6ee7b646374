#include "platform/noise.h"

#include <cmath>
#include <cstdint>

namespace noise {
namespace {

// A fixed permutation of 0..255, built once by a simple LCG shuffle so the field is the same on
// every platform and build.
struct Permutation {
  uint8_t p[512];
  Permutation() {
    uint8_t base[256];
    for (int i = 0; i < 256; i++) base[i] = uint8_t(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; i--) {
      state = state * 1664525u + 1013904223u;
      int j = int((uint64_t(state >> 8) * uint64_t(i + 1)) >> 24);
      uint8_t t = base[i];
      base[i] = base[j];
      base[j] = t;
    }
    for (int i = 0; i < 512; i++) p[i] = base[i & 255];
  }
};
const Permutation kPerm;

float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

float Grad(int hash, float x, float y) {
  // Eight gradient directions: the axes and the diagonals.
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

}  // namespace

float Perlin(float x, float y) {
  float fx = std::floor(x), fy = std::floor(y);
  int xi = int(int64_t(fx) & 255), yi = int(int64_t(fy) & 255);
  x -= fx;
  y -= fy;
  float u = Fade(x), v = Fade(y);
  const uint8_t* p = kPerm.p;
  int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  float x1 = Grad(aa, x, y) + u * (Grad(ba, x - 1.f, y) - Grad(aa, x, y));
  float x2 = Grad(ab, x, y - 1.f) + u * (Grad(bb, x - 1.f, y - 1.f) - Grad(ab, x, y - 1.f));
  float n = x1 + v * (x2 - x1);  // about [-1, 1], concentrated near 0
  float r = 0.5f + 0.5f * n;
  return r < 0.f ? 0.f : (r > 1.f ? 1.f : r);
}

}  // namespace noise
