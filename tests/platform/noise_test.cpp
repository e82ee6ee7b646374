// The grid sampler against the point sampler it stands in for: the field's layouts are content,
// so every value must be the same, bit for bit, wherever the grid lies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/noise.h"
#include "platform/random.h"

namespace {

std::vector<float> Line(float start, float step, int count) {
  std::vector<float> v(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) v[size_t(i)] = start + step * float(i);
  return v;
}

TEST(PerlinGrid, EqualsPerlinAtEveryPointBitForBit) {
  SeededRandom rng(7);
  const struct {
    const char* what;
    std::vector<float> xs, ys;
  } cases[] = {
      {"the field's own spacing", Line(-812.34f, 0.01f, 40), Line(455.5f, 0.01f, 160)},
      {"lattice lines and their neighbours", Line(-3.f, 0.25f, 25), Line(-2.f, 0.5f, 12)},
      {"coarse, crossing many cells", Line(-300.f, 7.3f, 90), Line(1000.f, -11.1f, 90)},
      {"more ys than one pass of the sampler", Line(0.37f, 0.013f, 3), Line(-5.f, 0.011f, 1300)},
      {"one point", {float(rng.Range(-100000, 100000)) / 100.f}, {-0.f}},
      {"nothing", {}, Line(1.f, 1.f, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> grid(c.xs.size() * c.ys.size());
    noise::PerlinGrid(c.xs, c.ys, grid);
    int differ = 0;
    for (size_t i = 0; i < c.xs.size(); i++) {
      for (size_t j = 0; j < c.ys.size(); j++) {
        float want = noise::Perlin(c.xs[i], c.ys[j]);
        differ += std::memcmp(&want, &grid[i * c.ys.size() + j], sizeof(float)) != 0;
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
