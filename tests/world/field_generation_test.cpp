// The ore field's layouts and the tiling table: thresholds, overwrite order, the fixed stride of
// the layouts within one continuous field, the table's reading and its wrap-around, and the
// shares of the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/script_manager.h"
#include "platform/noise.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "scene/content.h"
#include "world/mine_manager.h"

namespace {

// A mine manager alone in a scene; its creation hook builds every layout of `seeds`.
class FieldTest : public ::testing::Test {
 protected:
  // Each call replaces scene_, so a reference from an earlier call is invalid after the next one.
  // The seeds and Percent must be in place before FinishBuild, because the creation hook that runs
  // there reads them.
  Mine_manager& Generate(const std::vector<std::vector<int>>& seeds, std::vector<float> percent) {
    registry_.asset_dir = resources::DefaultAssetDir();
    scene_ = std::make_unique<Scene>();
    scene_->SetContext(&registry_);
    Mine_manager& m = scene_->CreateObject("Mine").AddComponent<Mine_manager>();
    // A variant starts with no layouts and is_generated false, so a test that finds the flag set
    // knows the hook built it.
    for (const std::vector<int>& s : seeds) m.Map_Seeds.push_back(Map_Seed{s, {}, false});
    m.Percent = std::move(percent);
    scene_->FinishBuild();
    return m;
  }

  // Counts cells over all layouts by ore offset. The cell value itself is the index, so it must
  // lie in 0 to 4. A full variant sums to 64 * 400 = 25600.
  static std::array<int, 5> Shares(const Map_Seed& variant) {
    std::array<int, 5> counts{};
    for (const Grid_Inform& g : variant.Grid_informs) {
      for (int cell : g.cells) counts[size_t(cell)]++;
    }
    return counts;
  }

  // Loaded once, on first use, and shared by the tests. A failed load is reported in the test that
  // asked first and leaves an empty Content for the later ones.
  static const Content& Shipped() {
    static const Content content = [] {
      std::string error;
      std::optional<Content> c = LoadContent(resources::DefaultAssetDir(), error);
      EXPECT_TRUE(c) << error;
      return c.value_or(Content{});
    }();
    return content;
  }

 private:
  Script_manager registry_;
  std::unique_ptr<Scene> scene_;
};

TEST_F(FieldTest, ThresholdsDecideEveryCellAndLaterOffsetsWin) {
  // An offset claims a cell when its noise is below its threshold, so 1.01 lets every sample pass
  // and 0 none. The offsets are drawn in rising order, which is why 4 covers 1 to 3 when all of
  // them pass.
  const struct {
    const char* what;
    std::vector<float> percent;
    int expected;  // the one offset every cell must show
  } cases[] = {
      {"no offset passes", {0.4f, 0.f, 0.f, 0.f, 0.f}, 0},
      {"every offset passes", {0.4f, 1.01f, 1.01f, 1.01f, 1.01f}, 4},
      {"only offset 2 passes", {0.4f, 0.f, 1.01f, 0.f, 0.f}, 2},
      {"1 and 3 pass, 3 is drawn later", {0.4f, 1.01f, 0.f, 1.01f, 0.f}, 3},
      // Entry 0 is never read: the base ore is whatever no noise field claims.
      {"entry 0 alone passes", {1.01f, 0.f, 0.f, 0.f, 0.f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mine_manager& m = Generate(Shipped().variants, c.percent);
    ASSERT_EQ(m.Map_Seeds.size(), Shipped().variants.size());
    for (const Map_Seed& variant : m.Map_Seeds) {
      EXPECT_TRUE(variant.is_generated);
      ASSERT_EQ(variant.Grid_informs.size(), 64u);
      std::array<int, 5> shares = Shares(variant);
      // If one offset holds all 25600 cells, the other four counts must be zero and no layout can
      // be short of cells.
      EXPECT_EQ(shares[size_t(c.expected)], 64 * 400);
    }
  }
}

TEST_F(FieldTest, LayoutsAreAdjacentSquaresOfOneField) {
  // Offset 1 alone, against a direct sampling of its noise field: layout j is the square in
  // column j mod 8 and row j / 8, cell (a, b) its x and y.
  const int seed = 4242;
  // Thresholds of 0 silence offsets 2 to 4, so a cell is either 1 or the base 0. The seed of
  // offset 1 is entry 1 of the list.
  Mine_manager& m = Generate({{0, seed, 0, 0, 0}}, {0.4f, 0.5f, 0.f, 0.f, 0.f});
  SeededRandom rng(seed);
  // The generator yields a sequence, so x has to be drawn before y, as the manager does; swapped,
  // the sampling would start elsewhere in the noise.
  int ox = rng.Range(-100000, 100000);
  int oy = rng.Range(-100000, 100000);
  int ones = 0, mismatches = 0;
  for (int j = 0; j < 64; j++) {
    const Grid_Inform& g = m.Map_Seeds[0].Grid_informs[size_t(j)];
    for (int a = 0; a < 20; a++) {
      for (int b = 0; b < 20; b++) {
        // Layout 10 with a = 3 and b = 5 lies in column 2 and row 1, so x = 2 * 20 + 3 = 43 and y
        // = 1 * 20 + 5 = 25. The 64 layouts together cover 160 by 160 cells.
        int x = (j % 8) * 20 + a, y = (j / 8) * 20 + b;
        int want = noise::Perlin(float(ox + x) / 100.f, float(oy + y) / 100.f) < 0.5f ? 1 : 0;
        mismatches += g.Grid_Ore_informs(a, b) != want;
        ones += want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(ones, 0);  // the comparison saw both kinds of cell
  EXPECT_LT(ones, 64 * 400);
}

TEST_F(FieldTest, SameSeedsGiveSameLayoutsAndOtherSeedsDiffer) {
  // Variant 1 differs from variant 0 only in entry 0, and variant 2 only in the seed of offset 1
  // (12 for 11), so each comparison tests a single change.
  Mine_manager& m = Generate({{0, 11, 22, 33, 44}, {9, 11, 22, 33, 44}, {0, 12, 22, 33, 44}},
                             {0.4f, 0.45f, 0.4f, 0.35f, 0.3f});
  int same = 0, differ = 0;
  for (int j = 0; j < 64; j++) {
    same += m.Map_Seeds[0].Grid_informs[size_t(j)].cells ==
            m.Map_Seeds[1].Grid_informs[size_t(j)].cells;
    differ += m.Map_Seeds[0].Grid_informs[size_t(j)].cells !=
              m.Map_Seeds[2].Grid_informs[size_t(j)].cells;
  }
  EXPECT_EQ(same, 64);  // seed entry 0 is not used
  // One differing layout is enough, since the offsets 2 to 4 keep their seeds and may cover much
  // of the change.
  EXPECT_GT(differ, 0);
}

TEST_F(FieldTest, ShippedThresholdsGiveMostlyBaseOreWithRarerRicherKinds) {
  const Content& c = Shipped();
  Mine_manager& m = Generate(c.variants, c.percent);
  // Without this an empty list of variants would skip the loop and pass unchecked.
  ASSERT_GE(m.Map_Seeds.size(), 1u);
  for (size_t v = 0; v < m.Map_Seeds.size(); v++) {
    SCOPED_TRACE("variant " + std::to_string(v));
    std::array<int, 5> shares = Shares(m.Map_Seeds[v]);
    double base = double(shares[0]) / (64 * 400);
    EXPECT_GT(base, 0.5);
    EXPECT_LT(base, 0.7);
    // Each count is held against the one before it, so the shares must fall strictly from the base
    // ore to offset 4.
    for (int k = 1; k <= 4; k++) {
      EXPECT_GT(shares[size_t(k)], 0) << "offset " << k << " never shows";
      EXPECT_LT(shares[size_t(k)], shares[size_t(k - 1)]) << "offset " << k;
    }
  }
}

// --- the tiling table
// -----------------------------------------------------------------------------

std::string TableText(int lines, int fields, const char* eol) {
  std::string text;
  for (int l = 0; l < lines; l++) {
    for (int f = 0; f < fields; f++) {
      if (f) text += ",";
      text += " " + std::to_string((f * 3 + l * 7) % 64);
    }
    text += eol;
  }
  return text;
}

TEST(TilingTableTest, ReadsSixteenBySixteenAndIgnoresTheRest) {
  const struct {
    const char* what;
    int lines, fields;
    const char* eol;
    bool complete;
  } cases[] = {
      {"exact", 16, 16, "\n", true},          {"carriage returns", 16, 16, "\r\n", true},
      {"longer lines", 16, 20, "\n", true},   {"more lines", 20, 16, "\n", true},
      {"too few lines", 15, 16, "\n", false}, {"too few fields", 16, 15, "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<std::array<int, 16>, 16> table{};
    // The result only tells whether the table is complete. What a short text does hold is still
    // stored, as the loop below checks for 15 lines or 15 fields.
    EXPECT_EQ(Mine_manager::ParseNumfield(TableText(c.lines, c.fields, c.eol), table), c.complete);
    for (int l = 0; l < std::min(c.lines, 16); l++) {
      for (int f = 0; f < std::min(c.fields, 16); f++) {
        // The table is indexed by field first and line second, the reverse of the order in the
        // text.
        EXPECT_EQ(table[size_t(f)][size_t(l)], (f * 3 + l * 7) % 64) << f << "," << l;
      }
    }
  }
}

TEST(TilingTableTest, ChunkPositionsWrapEverySixteenBothWays) {
  Mine_manager m;
  for (int f = 0; f < 16; f++) {
    for (int l = 0; l < 16; l++)
      m.grid_inform_Numfield[size_t(f)][size_t(l)] = (f * 3 + l * 7) % 64;
  }
  auto at = [&](int f, int l) { return m.grid_inform_Numfield[size_t(f)][size_t(l)]; };
  // The remainder in C++ keeps the sign, so negative positions need lifting by 16: -17 leaves -1
  // and becomes 15, and -25 leaves -9 and becomes 7. 33 becomes 1, and -160 lands on 0 exactly.
  const struct {
    Vec2Int pos;
    int field, line;
  } cases[] = {
      {{0, 0}, 0, 0},   {{16, 0}, 0, 0},    {{0, 16}, 0, 0}, {{-16, -16}, 0, 0}, {{-1, 0}, 15, 0},
      {{0, -1}, 0, 15}, {{-17, 33}, 15, 1}, {{5, 9}, 5, 9},  {{21, -25}, 5, 7},  {{-160, 7}, 0, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m.Get_grid_inform_Num(c.pos), at(c.field, c.line)) << c.pos.x << "," << c.pos.y;
  }
}

}  // namespace
