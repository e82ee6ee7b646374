// 2-D Perlin gradient noise in single precision, returning values in [0, 1] with mean 0.5. The
// field thresholds were tuned for this distribution, so its shape is part of the game's content.
#pragma once

#include <span>

namespace noise {
float Perlin(float x, float y);
// The noise on a grid: out[i * ys.size() + j] = Perlin(xs[i], ys[j]), bit for bit, at a fraction
// of the cost: what depends on one coordinate alone is worked out once per row and column.
// `out` holds at least xs.size() * ys.size() values; the coordinates lie within +-2^23.
void PerlinGrid(std::span<const float> xs, std::span<const float> ys, std::span<float> out);
}  // namespace noise
