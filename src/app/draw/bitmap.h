// A plain RGBA8 image in memory, row 0 at the top: what the procedural art produces and the
// renderer uploads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
  uint8_t* Pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* Pixel(int x, int y) const {
    return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  }
  void Set(int x, int y, Vec4 c);  // channels 0..1, clamped
  Vec4 Get(int x, int y) const;
};

// The next mip level: each pixel the mean of a 2 x 2 block (the last row or column of an odd
// size counts twice), at least 1 x 1. Made here rather than by the GPU driver, whose mipmap
// pass costs a software renderer tens of milliseconds on first use.
Bitmap HalfSize(const Bitmap& b);

inline uint8_t ToByte(float v) {
  v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
  return uint8_t(v * 255.f + 0.5f);
}

inline void Bitmap::Set(int x, int y, Vec4 c) {
  uint8_t* p = Pixel(x, y);
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

inline Vec4 Bitmap::Get(int x, int y) const {
  const uint8_t* p = Pixel(x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.f;
}
