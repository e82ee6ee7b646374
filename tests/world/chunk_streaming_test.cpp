// The 5 x 5 neighbourhood of pooled chunks: filling from a layout with the position's mirroring,
// recentring, warps, a pool too small for the square, and the starting chunk's clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/script_manager.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace {

int Layout(int f, int l) { return (f + 16 * l) % 64; }
// Not symmetric in a or b, so a mirror in either direction changes what a chunk shows.
int Offset(int j, int a, int b) { return (a * a + 3 * b + j) % 5; }

// A mine manager with a pool of chunks and one hand-made field variant whose cells are all
// distinguishable, so that a mirrored or misplaced fill shows. With colliders, each ore has the
// game's box, place and size.
struct ChunkPool {
  void Build(int chunks, bool colliders = false) {
    registry.asset_dir = resources::DefaultAssetDir();
    scene.SetContext(&registry);
    mine = &scene.CreateObject("Mine").AddComponent<Mine_manager>();
    for (int k = 0; k < 8; k++) {
      mine->Health_Balance.push_back(BigNumber(100 << k));
      mine->Gold_Balance.push_back(BigNumber(50 + 10 * k));
    }
    for (int n = 0; n < chunks; n++) {
      GameObject& chunk = scene.CreateObject("Chunk", nullptr);
      Ore_Grid& grid = chunk.AddComponent<Ore_Grid>();
      for (int i = 0; i < 400; i++) {
        GameObject& o = scene.CreateObject("Ore", &chunk);
        if (colliders) {
          o.transform().SetLocalPosition(
              Vec3(0.5f * float(i % 20) + 0.25f, 0.25f, 0.5f * float(i / 20) + 0.25f));
          o.transform().SetLocalScale(Vec3(0.5f));
          auto& col = o.AddComponent<Collider>();
          col.center = Vec3(0.f, 0.5f, 0.f);
          col.size = Vec3(1.f, 2.f, 1.f);
        }
        Ore& ore = o.AddComponent<Ore>();
        ore.Ore_trans = &scene.CreateObject("Column", &o).transform();
        grid.Ores.push_back(&ore);
      }
      chunk.SetActive(false);
      mine->NonSpawned_Grid.push_back(&grid);
    }
    scene.FinishBuild();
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
    mine->Map_Seeds = {variant};
    mine->Seed_index = 0;
    for (int f = 0; f < 16; f++) {
      for (int l = 0; l < 16; l++) mine->grid_inform_Numfield[size_t(f)][size_t(l)] = Layout(f, l);
    }
  }

  Script_manager registry;
  Scene scene;
  Mine_manager* mine = nullptr;
};

class ChunkPoolTest : public ::testing::Test {
 protected:
  void Build(int chunks) {
    pool_.Build(chunks);
    mine_ = pool_.mine;
  }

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

  ChunkPool pool_;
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

// A chunk that leaves the square and is refilled by the same move stays active. Its ores must
// still reach the physics grid in the order of a chunk that was put out first: a blast takes its
// colliders in the grid's order, and the order of the hits decides the gold's sums.
TEST(ChunkRecentreTest, RefilledChunksReachThePhysicsAsPutOutOnesDo) {
  ChunkPool kept, put_out;
  for (ChunkPool* p : {&kept, &put_out}) {
    p->Build(25, /*colliders=*/true);
    Mine_manager& m = *p->mine;
    for (Ore_Grid* c : m.NonSpawned_Grid) {
      for (int i = 0; i < 20; i++) {
        for (int j = 0; j < 20; j++) {
          if ((i + j) % 3 != 0) c->Empty_Grid_inform.push_back({i, j});
        }
      }
    }
    // The neighbourhood of a run's start, with its partly cleared middle chunk.
    for (int i = -2; i <= 2; i++) {
      for (int j = -2; j <= 2; j++) {
        if (i == 0 && j == 0) {
          m.EmptyGrid_Spawn({0, 0});
        } else {
          m.Grid_Spawn({i, j});
        }
      }
    }
    m.Origin_PlayerGrid = {0, 0};
    p->scene.physics().SyncTransforms();
    for (Ore_Grid* c : m.Spawned_Grid) {
      c->Ores[size_t(7 + c->GridNum.y)]->gameObject()->SetActive(false);  // as if destroyed
      c->Ores[30]->Damaged(BigNumber(10));
    }
  }
  auto blasts = [](ChunkPool& p, Vec2Int centre) {
    std::vector<Vec3> hits;
    std::array<Collider*, 16> found;
    for (float x = -25.f; x < 25.f; x += 0.7f) {
      for (float z = -25.f; z < 25.f; z += 0.7f) {
        Vec3 at(10.f * float(centre.x) + 5.f + x, 0.5f, 10.f * float(centre.y) + 5.f + z);
        int n = p.scene.physics().OverlapSphere(at, 0.8f, found, kAllLayers);
        for (int k = 0; k < n; k++) hits.push_back(found[size_t(k)]->bounds().center());
      }
    }
    return hits;
  };
  const Vec2Int path[] = {{0, 0}, {3, 0}, {3, 2}, {1, 1}};
  for (int step = 1; step < 4; step++) {
    SCOPED_TRACE(testing::Message() << "move " << step);
    for (Ore_Grid* c : put_out.mine->Spawned_Grid) {
      Vec2Int d = c->GridNum - path[step];
      if (std::abs(d.x) > 2 || std::abs(d.y) > 2) c->gameObject()->SetActive(false);
    }
    kept.mine->Grid_Move(path[step - 1], path[step]);
    put_out.mine->Grid_Move(path[step - 1], path[step]);
    std::vector<Vec3> expected = blasts(put_out, path[step]);
    EXPECT_GT(expected.size(), 10000u);
    EXPECT_EQ(blasts(kept, path[step]), expected);
  }
}

}  // namespace
