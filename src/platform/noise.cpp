#include "platform/noise.h"

#include <algorithm>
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

// Grad as a pair of factors, for the column's inner loop: the products by 0 and +-1 are exact, so
// gx * x + gy * y has the value of Grad's x + y, -x, ... (only a zero's sign may differ, and no
// result depends on it: a zero sum gives 0.5 either way).
constexpr float kGradX[8] = {1.f, -1.f, 1.f, -1.f, 1.f, -1.f, 0.f, 0.f};
constexpr float kGradY[8] = {1.f, 1.f, -1.f, -1.f, 0.f, 0.f, 1.f, -1.f};

float Clamp01(float r) { return r < 0.f ? 0.f : (r > 1.f ? 1.f : r); }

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
  return Clamp01(0.5f + 0.5f * n);
}

void PerlinGrid(std::span<const float> xs, std::span<const float> ys, std::span<float> out) {
  struct Axis {
    int cell;
    float t, t1, fade;  // the offset within the cell, that minus 1, and its fade
  };
  auto axis = [](float c) {
    float f = std::floor(c);
    float t = c - f;
    return Axis{int(int64_t(f) & 255), t, t - 1.f, Fade(t)};
  };
  // Only the y side is kept: one column of it serves every x.
  constexpr size_t kMaxYs = 512;
  Axis ya[kMaxYs];
  const uint8_t* p = kPerm.p;
  for (size_t y0 = 0; y0 < ys.size(); y0 += kMaxYs) {
    size_t ny = std::min(kMaxYs, ys.size() - y0);
    for (size_t j = 0; j < ny; j++) ya[j] = axis(ys[y0 + j]);
    for (size_t i = 0; i < xs.size(); i++) {
      Axis x = axis(xs[i]);
      int a = p[x.cell], b = p[x.cell + 1];
      float* row = out.data() + i * ys.size() + y0;
      for (size_t j = 0; j < ny; j++) {
        const Axis& y = ya[j];
        int aa = p[a + y.cell] & 7, ba = p[b + y.cell] & 7;
        int ab = p[a + y.cell + 1] & 7, bb = p[b + y.cell + 1] & 7;
        float ga = kGradX[aa] * x.t + kGradY[aa] * y.t, gb = kGradX[ba] * x.t1 + kGradY[ba] * y.t;
        float gc = kGradX[ab] * x.t + kGradY[ab] * y.t1;
        float gd = kGradX[bb] * x.t1 + kGradY[bb] * y.t1;
        float lo = ga + x.fade * (gb - ga), hi = gc + x.fade * (gd - gc);
        row[j] = Clamp01(0.5f + 0.5f * (lo + y.fade * (hi - lo)));
      }
    }
  }
}

}  // namespace noise
