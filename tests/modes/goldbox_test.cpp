// Gold box mode in the real scene: the packing of a cell, the shuffle, one health point per hit
// whatever the damage, box gold fixed at entry, the window of cells, the end with its panel and
// once-only bonus, and the way back to the mine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/script_manager.h"
#include "goldbox_packing.h"
#include "modes/goldbox_manager.h"
#include "modes/ticket.h"
#include "platform/physics.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "world/mine_manager.h"

namespace {

using goldbox_test::Packing;
using goldbox_test::PackingOf;
using test_support::N;

class GoldBoxTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m = g->registry.goldbox_m;
  }

  void Steps(int n) {
    for (int i = 0; i < n; i++) g->Step(Time::kFixedDeltaTime);
  }

  GoldBox_Grid* CellAt(Vec2Int cell) {
    for (GoldBox_Grid* c : m->Spawned_Grid) {
      if (c->GridNum == cell) return c;
    }
    return nullptr;
  }

  std::vector<GoldBox*> Boxes(GoldBox_Grid& cell) {
    std::vector<GoldBox*> out;
    for (auto& pool : cell.Box_list) {
      for (GoldBox* b : pool.Spawned_list)
        if (b->gameObject()->activeSelf()) out.push_back(b);
    }
    return out;
  }

  // The first placed box of `size` in the window.
  GoldBox* AnyBox(int size) {
    for (GoldBox_Grid* c : m->Spawned_Grid) {
      for (GoldBox* b : Boxes(*c))
        if (b->Size == size) return b;
    }
    return nullptr;
  }

  // One blast of `damage` on `box`, as a bullet's explosion hands it over.
  void Blast(GoldBox& box, const BigNumber& damage) {
    Collider* c = box.gameObject()->collider();
    gm->Damage_Collider_list(std::span<Collider* const>(&c, 1), 1, damage, "x", false);
  }

  GoldBox_manager* m = nullptr;
};

TEST_F(GoldBoxTest, EveryPackingFillsTheCellWithoutOverlapOrOverhang) {
  m->Game_Enter();
  GoldBox_Grid& cell = *CellAt(m->Origin_PlayerGrid + Vec2Int{1, 0});
  std::set<int> threes, twos;
  for (int n = 0; n < 300; n++) {
    cell.Grid_reload(cell.GridNum);
    Packing p = PackingOf(cell);
    ASSERT_FALSE(p.overlap) << "packing " << n;
    ASSERT_FALSE(p.outside) << "packing " << n;
    ASSERT_EQ(p.covered, 100) << "packing " << n;
    ASSERT_LE(p.count[2], 2);
    ASSERT_LE(p.count[1], 6);
    // Fewer size-2 boxes than drawn only when no square is left for one; with at most two
    // size-3 boxes in a 10 x 10 cell there always is room for three.
    ASSERT_GE(p.count[1], 3);
    ASSERT_EQ(p.count[0], 100 - 9 * p.count[2] - 4 * p.count[1]);
    EXPECT_TRUE(cell.freeSpaces.empty());
    threes.insert(p.count[2]);
    twos.insert(p.count[1]);
  }
  // Both ends of each drawn range come up.
  EXPECT_EQ(threes, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(twos, (std::set<int>{3, 4, 5, 6}));
}

TEST_F(GoldBoxTest, FindsNoSquareForABoxThatFitsNowhere) {
  m->Game_Enter();
  GoldBox_Grid& cell = *CellAt(m->Origin_PlayerGrid);
  cell.ResetGrid();
  // Every square taken except a diagonal: no 2 x 2 block is free, single squares are.
  for (int i = 0; i < 10; i++) {
    for (int j = 0; j < 10; j++) {
      if (i != j) cell.UpdateFreeSpaces({i, j}, 1);
    }
  }
  EXPECT_EQ(cell.FindValidPosition(2), (Vec2Int{-1, -1}));
  EXPECT_EQ(cell.freeSpaces.size(), 10u);
  Vec2Int one = cell.FindValidPosition(1);
  EXPECT_EQ(one.x, one.y);
  // The edge: a 3 x 3 box anchored at 8 would reach square 10.
  cell.ResetGrid();
  EXPECT_TRUE(cell.IsValidPosition({7, 7}, 3));
  EXPECT_FALSE(cell.IsValidPosition({8, 0}, 3));
  EXPECT_FALSE(cell.IsValidPosition({0, 8}, 3));
}

TEST(ListShuffleTest, PermutesAndReachesEveryPlaceFromTheSeed) {
  std::vector<int> base(10);
  for (int i = 0; i < 10; i++) base[size_t(i)] = i;
  std::array<std::set<int>, 10> places_of_first{};
  EngineRandom rng(1);
  for (int n = 0; n < 400; n++) {
    std::vector<int> v = base;
    ListExtensions::Shuffle(v, rng);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, base);
    places_of_first[0].insert(int(std::find(v.begin(), v.end(), 0) - v.begin()));
  }
  // The first element can end anywhere, the last place included.
  EXPECT_EQ(places_of_first[0].size(), 10u);
  std::vector<int> a = base, b = base;
  EngineRandom r1(42), r2(42);
  ListExtensions::Shuffle(a, r1);
  ListExtensions::Shuffle(b, r2);
  EXPECT_EQ(a, b);
  std::vector<int> one{7};
  ListExtensions::Shuffle(one, r1);
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST_F(GoldBoxTest, ThePackingFollowsTheGameSeed) {
  auto packings = [&](uint64_t seed) {
    g->Seed(seed);
    m->Game_Enter();
    std::vector<Vec3> at;
    for (GoldBox_Grid* c : m->Spawned_Grid) {
      for (GoldBox* b : Boxes(*c)) at.push_back(b->transform().position());
    }
    return at;
  };
  std::vector<Vec3> first = packings(9);
  EXPECT_EQ(packings(9), first);
  EXPECT_NE(packings(10), first);
}

TEST_F(GoldBoxTest, StartsOnAnEmptyCellAmongTwentyFourFullOnes) {
  m->Game_Enter();
  EXPECT_EQ(gm->gameMode, GameMode::GoldBox);
  EXPECT_TRUE(gm->is_gaming);
  Vec3 at = g->registry.player->transform().position();
  EXPECT_FLOAT_EQ(at.x, g->content.goldbox.spawn_x);
  EXPECT_FLOAT_EQ(at.z, g->content.goldbox.spawn_z);
  ASSERT_EQ(m->Spawned_Grid.size(), 25u);
  for (GoldBox_Grid* c : m->Spawned_Grid) {
    Vec2Int d = c->GridNum - m->Origin_PlayerGrid;
    EXPECT_LE(std::max(std::abs(d.x), std::abs(d.y)), 2);
    int covered = PackingOf(*c).covered;
    EXPECT_EQ(covered, (d == Vec2Int{0, 0}) ? 0 : 100) << c->GridNum.x << " " << c->GridNum.y;
    Vec3 pos = c->transform().position();
    EXPECT_FLOAT_EQ(pos.x, 10.f * float(c->GridNum.x));
    EXPECT_FLOAT_EQ(pos.z, 10.f * float(c->GridNum.y));
  }
  EXPECT_FLOAT_EQ(m->TimeLimit_now, m->TimeLimit_max);
  EXPECT_TRUE(m->AccumGold.IsZero());
  // Entering uses no ticket.
  EXPECT_EQ(m->ticket->Ticket_now, m->ticket->Ticket_max);
}

struct HitCase {
  int health;
  int hits;
  bool destroyed;
  float scale;  // of the body after the hits
};

TEST_F(GoldBoxTest, EveryHitTakesOnePointWhateverTheDamage) {
  const HitCase kCases[] = {
      {5, 1, false, 0.65f + 0.35f * 4.f / 5.f},
      {5, 4, false, 0.72f},
      {5, 5, true, 0.65f},
      {1, 1, true, 0.65f},
      {3, 2, false, 0.65f + 0.35f / 3.f},
  };
  m->Game_Enter();
  const BigNumber damages[] = {N("1"), N("1e30")};
  for (const HitCase& c : kCases) {
    for (const BigNumber& damage : damages) {
      GoldBox& box = *AnyBox(1);
      box.Health_max = c.health;
      box.Init({0, 0});
      for (int i = 0; i < c.hits; i++) Blast(box, damage);
      EXPECT_EQ(box.is_Die, c.destroyed) << c.health << " " << c.hits;
      EXPECT_EQ(box.gameObject()->activeSelf(), !c.destroyed);
      EXPECT_NEAR(box.SkinSize_trans->localScale().x, c.scale, 1e-5f) << c.health << " " << c.hits;
      EXPECT_EQ(gm->text_system->lastText(), "1");
      if (!c.destroyed) {
        EXPECT_TRUE(box.bounce->Bouncing);
      }
      box.Health_max = g->content.goldbox.health[0];
      box.Init({0, 0});
    }
  }
}

TEST_F(GoldBoxTest, BoxGoldIsFixedByThePowerAtEntry) {
  m->Gold_value = {1, 4, 9};
  gm->Power = N("1");
  m->Game_Enter();
  EXPECT_EQ(m->Gold_balance[0], N("5"));
  EXPECT_EQ(m->Gold_balance[1], N("20"));
  EXPECT_EQ(m->Gold_balance[2], N("45"));
  for (int size = 1; size <= 3; size++)
    EXPECT_EQ(AnyBox(size)->Gold_value, m->Gold_balance[size_t(size - 1)]);
  // A power of 100 ^ (1 / 0.678) has a gold of about 100: 500, 2,000 and 4,500 a box.
  gm->Power = BigNumber(std::pow(100.0, 1.0 / 0.678));
  m->Game_Enter();
  EXPECT_NEAR(m->Gold_balance[0].ToDouble(), 500.0, 1e-6);
  EXPECT_NEAR(m->Gold_balance[1].ToDouble(), 2000.0, 1e-6);
  EXPECT_NEAR(m->Gold_balance[2].ToDouble(), 4500.0, 1e-6);
  // A later change of power leaves the run's boxes as they are, and cells loaded later too.
  const BigNumber fixed = m->Gold_balance[2];
  gm->Power = N("1e9");
  g->registry.player->Balance_reload();
  GoldBox_Grid& cell = *CellAt(m->Origin_PlayerGrid + Vec2Int{2, 2});
  cell.Grid_reload(cell.GridNum);
  EXPECT_EQ(m->Gold_balance[2], fixed);
  for (GoldBox* b : Boxes(cell)) EXPECT_EQ(b->Gold_value, m->Gold_balance[size_t(b->Size - 1)]);
}

TEST_F(GoldBoxTest, ADestroyedBoxPaysItsGoldThroughTheMultipliersOnce) {
  gm->Power = N("1");
  m->Gold_value = {1, 4, 9};
  m->Game_Enter();
  GoldBox& box = *AnyBox(3);
  const BigNumber before = gm->Gold;
  for (int i = 0; i < box.Health_max + 3; i++) Blast(box, N("1"));
  // 45 before the multipliers; the gold buff triples it.
  EXPECT_EQ(gm->Gold - before, N("135"));
  EXPECT_EQ(m->AccumGold, N("135"));
  EXPECT_EQ(gm->gold_system->lastText(), "+135");
  EXPECT_EQ(m->RunGold_txt->text, "135");
}

TEST_F(GoldBoxTest, WalkingAwayAndBackPacksACellAnew) {
  m->Game_Enter();
  const Vec2Int start = m->Origin_PlayerGrid;
  const Vec2Int east = start + Vec2Int{2, 0};
  GoldBox_Grid* cell = CellAt(east);
  for (GoldBox* b : Boxes(*cell)) {
    while (!b->is_Die) Blast(*b, N("1"));
  }
  EXPECT_EQ(PackingOf(*cell).covered, 0);
  // Two cells west: the east column leaves the window; back again, it comes back packed.
  g->registry.player->Warp(Vec3(-15.f, 0.f, 5.f));
  Steps(1);
  EXPECT_EQ(CellAt(east), nullptr);
  EXPECT_EQ(m->Spawned_Grid.size(), 25u);
  g->registry.player->Warp(Vec3(5.f, 0.f, 5.f));
  Steps(1);
  ASSERT_NE(CellAt(east), nullptr);
  EXPECT_EQ(PackingOf(*CellAt(east)).covered, 100);
  EXPECT_EQ(m->Spawned_Grid.size(), 25u);
  // The start cell stayed in the window all along and stays empty.
  EXPECT_EQ(PackingOf(*CellAt(start)).covered, 0);
  EXPECT_EQ(m->Spawned_Grid.size() + m->NonSpawned_Grid.size(),
            size_t(g->content.goldbox.cell_pool));
}

TEST_F(GoldBoxTest, TheEndStopsClockAndBoxesAndOpensThePanel) {
  m->Game_Enter();
  Steps(int(m->TimeLimit_max / Time::kFixedDeltaTime) - 5);
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_FALSE(m->TimeLimit_txt->text.empty());
  Steps(10);
  EXPECT_FALSE(gm->is_gaming);
  EXPECT_EQ(m->TimeLimit_now, 0.f);
  EXPECT_EQ(m->TimeLimit_txt->text, "");
  EXPECT_EQ(m->Limit_Slider->fill(), 0.f);
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::GoldBox, popup::Result));
  EXPECT_TRUE(m->BonusBtn_obj->activeInHierarchy());
  // A shot still in flight hurts no box and pays nothing.
  GoldBox& box = *AnyBox(1);
  const BigNumber gold = gm->Gold;
  for (int i = 0; i < 20; i++) Blast(box, N("1"));
  EXPECT_FALSE(box.is_Die);
  EXPECT_EQ(box.Health_now, box.Health_max);
  EXPECT_EQ(gm->Gold, gold);
  // Nothing streams any more.
  const Vec2Int origin = m->Origin_PlayerGrid;
  g->registry.player->Warp(Vec3(60.f, 0.f, 60.f));
  Steps(2);
  EXPECT_EQ(m->Origin_PlayerGrid, origin);
}

TEST_F(GoldBoxTest, TheBonusPaysThreeTimesTheRunOnceAndLeavingReturnsToTheMine) {
  g->registry.mine_m->Game_Enter(0);
  g->registry.mine_m->Stage_num = 0;
  gm->Power = N("1");
  m->Game_Enter();
  EXPECT_EQ(g->registry.sfx->BGM_Source->clip,
            g->registry.sfx->Contents_BGM);  // the music follows the mode
  GoldBox& box = *AnyBox(2);
  while (!box.is_Die) Blast(box, N("1"));
  EXPECT_EQ(m->AccumGold, N("60"));
  m->Game_End();
  EXPECT_EQ(m->Gold_txt->text, "60");
  EXPECT_EQ(m->BonusGold_txt->text, "180");
  const BigNumber gold = gm->Gold, all = gm->ALL_Accum_Gold;
  const int floating = gm->gold_system->liveCount();
  // Two presses before the grant's frame.
  m->Bonus_View();
  m->Bonus_View();
  Frames(2);
  EXPECT_EQ(gm->Gold - gold, N("180"));
  EXPECT_EQ(gm->ALL_Accum_Gold - all, N("180"));
  EXPECT_EQ(gm->gold_system->liveCount(), floating);
  EXPECT_FALSE(m->BonusBtn_obj->activeSelf());
  m->Game_Exit();
  EXPECT_EQ(gm->gameMode, GameMode::Mine);
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::GoldBox, popup::Result));
  EXPECT_TRUE(m->Spawned_Grid.empty());
  EXPECT_EQ(m->NonSpawned_Grid.size(), size_t(g->content.goldbox.cell_pool));
  EXPECT_FALSE(g->scene.Find("World/GoldBox")->activeSelf());
  EXPECT_EQ(g->registry.sfx->BGM_Source->clip, g->registry.sfx->Main_BGM);
}

TEST_F(GoldBoxTest, ABoxTakenFromThePoolMidPulseComesBackAtRest) {
  m->Game_Enter();
  GoldBox& box = *AnyBox(1);
  const Vec3 rest = box.bounce->transform().localScale();
  Blast(box, N("1"));
  Frames(3);
  EXPECT_NE(box.bounce->transform().localScale(), rest);
  GoldBox_Grid& cell = *CellAt(m->CellOf(box.transform().position()));
  cell.gameObject()->SetActive(false);
  cell.Grid_reload(cell.GridNum);
  for (GoldBox* b : Boxes(cell)) EXPECT_EQ(b->bounce->transform().localScale(), b->bounce->mysize);
}

}  // namespace
