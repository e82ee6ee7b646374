// The 5 x 5 neighbourhood of pooled chunks: filling from a layout with the position's mirroring,
// recentring, warps, a pool too small for the square, and the starting chunk's clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/script_manager.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace {

// A mine manager with a pool of chunks and one hand-made field variant whose cells are all
// distinguishable, so that a mirrored or misplaced fill shows.
class ChunkPoolTest : public ::testing::Test {
 protected:
  void Build(int chunks) {
    registry_.asset_dir = resources::DefaultAssetDir();
    scene_.SetContext(&registry_);
    mine_ = &scene_.CreateObject("Mine").AddComponent<Mine_manager>();
    for (int k = 0; k < 8; k++) {
      mine_->Health_Balance.push_back(BigNumber(100 << k));
      mine_->Gold_Balance.push_back(BigNumber(50 + 10 * k));
    }
    for (int n = 0; n < chunks; n++) {
      GameObject& chunk = scene_.CreateObject("Chunk", nullptr);
      Ore_Grid& grid = chunk.AddComponent<Ore_Grid>();
      for (int i = 0; i < 400; i++) {
        GameObject& o = scene_.CreateObject("Ore", &chunk);
        Ore& ore = o.AddComponent<Ore>();
        ore.Ore_trans = &scene_.CreateObject("Column", &o).transform();
        grid.Ores.push_back(&ore);
      }
      chunk.SetActive(false);
      mine_->NonSpawned_Grid.push_back(&grid);
    }
    scene_.FinishBuild();
    // The hand-made variant replaces whatever the creation hook generated.
    Map_Seed variant;
    for (int j = 0; j < 64; j++) {
      Grid_Inform g;
      for (int b = 0; b < 20; b++) {
        for (int a = 0; a < 20; a++) g.cells.push_back(Offset(j, a, b));
      }
      variant.Grid_informs.push_back(std::move(g));
    }
    variant.is_generated = true;
    mine_->Map_Seeds = {variant};
    mine_->Seed_index = 0;
    for (int f = 0; f < 16; f++) {
      for (int l = 0; l < 16; l++) mine_->grid_inform_Numfield[size_t(f)][size_t(l)] = Layout(f, l);
    }
  }
  static int Layout(int f, int l) { return (f + 16 * l) % 64; }
  // Not symmetric in a or b, so a mirror in either direction changes what a chunk shows.
  static int Offset(int j, int a, int b) { return (a * a + 3 * b + j) % 5; }

  // Checks that `chunk` shows the layout for `pos`, mirrored as that position demands, whole.
  void ExpectFilled(const Ore_Grid& chunk, Vec2Int pos, bool x_flip, bool y_flip) {
    EXPECT_EQ(chunk.GridNum, pos);
    EXPECT_TRUE(chunk.gameObject()->activeSelf());
    Vec3 at = chunk.gameObject()->transform().position();
    EXPECT_EQ(at, Vec3(10.f * float(pos.x), 0.f, 10.f * float(pos.y)));
    int layout = Layout(((pos.x % 16) + 16) % 16, ((pos.y % 16) + 16) % 16);
    int wrong = 0;
    for (int a = 0; a < 20; a++) {
      for (int b = 0; b < 20; b++) {
        const Ore& ore = *chunk.Grid_Ores[size_t(x_flip ? 19 - a : a)][size_t(y_flip ? 19 - b : b)];
        int kind = mine_->Stage_num * 3 + Offset(layout, a, b);
        wrong += ore.Ore_num != kind || !ore.gameObject()->activeSelf() ||
                 ore.Health_now != mine_->Health_Balance[size_t(kind)] ||
                 ore.Gold != mine_->Gold_Balance[size_t(kind)];
      }
    }
    EXPECT_EQ(wrong, 0) << "at " << pos.x << "," << pos.y;
  }

  Ore_Grid* ChunkAt(Vec2Int pos) {
    for (Ore_Grid* c : mine_->Spawned_Grid) {
      if (c->GridNum == pos) return c;
    }
    return nullptr;
  }

  std::set<std::pair<int, int>> SpawnedPositions() {
    std::set<std::pair<int, int>> s;
    for (Ore_Grid* c : mine_->Spawned_Grid) s.insert({c->GridNum.x, c->GridNum.y});
    return s;
  }

  static std::set<std::pair<int, int>> Square(Vec2Int centre) {
    std::set<std::pair<int, int>> s;
    for (int i = -2; i <= 2; i++) {
      for (int j = -2; j <= 2; j++) s.insert({centre.x + i, centre.y + j});
    }
    return s;
  }

  // Fills the square around `centre` from an empty neighbourhood far away.
  void FillAround(Vec2Int centre) { mine_->Grid_Move(centre + Vec2Int{1000, 1000}, centre); }

  Script_manager registry_;
  Scene scene_;
  Mine_manager* mine_ = nullptr;
};

TEST_F(ChunkPoolTest, EachPositionShowsItsTableEntryWithItsMirroring) {
  Build(1);
  mine_->Stage_num = 1;  // base kind 3
  const struct {
    Vec2Int pos;
    bool x_flip, y_flip;
  } cases[] = {
      {{0, 0}, false, true},     {{7, 7}, false, true},     {{8, 8}, true, false},
      {{15, 15}, true, false},   {{16, 0}, false, true},    {{0, 16}, false, true},
      {{-1, -1}, true, false},   {{-8, -9}, true, true},    {{-9, -8}, false, false},
      {{-16, -16}, false, true}, {{23, -17}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.pos.x << "," << c.pos.y);
    EXPECT_EQ(Ore_Grid::XFlip(c.pos), c.x_flip);
    EXPECT_EQ(Ore_Grid::YFlip(c.pos), c.y_flip);
    mine_->Grid_Spawn(c.pos);
    ASSERT_EQ(mine_->Spawned_Grid.size(), 1u);
    ExpectFilled(*mine_->Spawned_Grid[0], c.pos, c.x_flip, c.y_flip);
    mine_->Grid_Destroy();
    EXPECT_FALSE(mine_->NonSpawned_Grid[0]->gameObject()->activeSelf());
  }
}

TEST_F(ChunkPoolTest, RecentringByOneChunkRefillsOnlyTheNewEdge) {
  Build(25);
  FillAround({0, 0});
  ASSERT_EQ(SpawnedPositions(), Square({0, 0}));
  EXPECT_TRUE(mine_->NonSpawned_Grid.empty());

  // Wear down an ore in a chunk that stays and one in a chunk that leaves.
  Ore_Grid* stays = ChunkAt({1, 1});
  Ore_Grid* leaves = ChunkAt({-2, 0});
  stays->Ores[0]->Damaged(BigNumber(10));
  leaves->Ores[5]->Damaged(BigNumber(10));
  leaves->Ores[6]->gameObject()->SetActive(false);  // as if destroyed

  mine_->Grid_Move({0, 0}, {1, 0});
  EXPECT_EQ(mine_->Origin_PlayerGrid, (Vec2Int{1, 0}));
  EXPECT_EQ(SpawnedPositions(), Square({1, 0}));
  EXPECT_EQ(mine_->Spawned_Grid.size(), 25u);
  EXPECT_EQ(ChunkAt({1, 1}), stays);
  EXPECT_NE(stays->Ores[0]->Health_now, stays->Ores[0]->Health_max);  // kept as it was
  for (int j = -2; j <= 2; j++) {
    SCOPED_TRACE(j);
    Ore_Grid* fresh = ChunkAt({3, j});
    ASSERT_NE(fresh, nullptr);
    ExpectFilled(*fresh, {3, j}, Ore_Grid::XFlip({3, j}), Ore_Grid::YFlip({3, j}));
  }

  // Walking back refills the western edge whole.
  mine_->Grid_Move({1, 0}, {0, 0});
  EXPECT_EQ(SpawnedPositions(), Square({0, 0}));
  for (int j = -2; j <= 2; j++) {
    Ore_Grid* back = ChunkAt({-2, j});
    ASSERT_NE(back, nullptr);
    ExpectFilled(*back, {-2, j}, true, Ore_Grid::YFlip({-2, j}));
  }
  EXPECT_TRUE(mine_->NonSpawned_Grid.empty());
}

TEST_F(ChunkPoolTest, WarpsAndDiagonalStepsKeepTheSquareFilled) {
  Build(25);
  FillAround({0, 0});
  const Vec2Int path[] = {{1, 1}, {0, 2}, {-40, 33}, {-41, 32}, {-39, 32}, {5, -5}};
  Vec2Int at{0, 0};
  for (Vec2Int next : path) {
    SCOPED_TRACE(testing::Message() << "to " << next.x << "," << next.y);
    mine_->Grid_Move(at, next);
    at = next;
    EXPECT_EQ(SpawnedPositions(), Square(at));
    EXPECT_EQ(mine_->Spawned_Grid.size(), 25u);
    EXPECT_TRUE(mine_->NonSpawned_Grid.empty());
    for (Ore_Grid* c : mine_->Spawned_Grid) {
      ExpectFilled(*c, c->GridNum, Ore_Grid::XFlip(c->GridNum), Ore_Grid::YFlip(c->GridNum));
    }
  }
}

TEST_F(ChunkPoolTest, PoolSmallerThanTheSquareLeavesTheLastPositionsEmpty) {
  Build(20);
  FillAround({0, 0});
  EXPECT_EQ(mine_->Spawned_Grid.size(), 20u);
  // The spawn order runs i (x) outer, j (y) inner: the column x = 2 is the one left out.
  std::set<std::pair<int, int>> expected = Square({0, 0});
  for (int j = -2; j <= 2; j++) expected.erase({2, j});
  EXPECT_EQ(SpawnedPositions(), expected);
  // Moving on still works; it fills from whatever the pool holds.
  mine_->Grid_Move({0, 0}, {1, 0});
  EXPECT_EQ(mine_->Spawned_Grid.size(), 20u);
}

TEST_F(ChunkPoolTest, StartingChunkKeepsOnlyItsListedOres) {
  Build(1);
  const std::vector<std::vector<Vec2Int>> lists = {
      {{0, 0}, {19, 19}, {3, 7}}, {},  // a clearing of the whole chunk
  };
  for (const auto& keep : lists) {
    SCOPED_TRACE(keep.size());
    Ore_Grid& chunk = *mine_->NonSpawned_Grid[0];
    chunk.Empty_Grid_inform = keep;
    mine_->EmptyGrid_Spawn({2, 3});
    ASSERT_EQ(mine_->Spawned_Grid.size(), 1u);
    EXPECT_EQ(chunk.GridNum, (Vec2Int{2, 3}));
    EXPECT_TRUE(chunk.gameObject()->activeSelf());
    int active = 0;
    for (int i = 0; i < 20; i++) {
      for (int j = 0; j < 20; j++) {
        bool listed = std::find(keep.begin(), keep.end(), Vec2Int{i, j}) != keep.end();
        bool on = chunk.Grid_Ores[size_t(i)][size_t(j)]->gameObject()->activeSelf();
        EXPECT_EQ(on, listed) << i << "," << j;
        active += on;
      }
    }
    EXPECT_EQ(active, int(keep.size()));
    // The hidden ores are not dead: an ordinary fill brings every one back.
    mine_->Grid_Destroy();
    mine_->Grid_Spawn({2, 3});
    ExpectFilled(chunk, {2, 3}, false, true);
    mine_->Grid_Destroy();
  }
}

}  // namespace
