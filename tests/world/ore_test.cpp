// Ore blocks in the real scene: damage and the shrinking column, destruction paying its gold
// through the multipliers exactly once, the collection count and its one-time bonus.
#include <gtest/gtest.h>

#include <string>

#include "../integration/mining_game.h"
#include "core/gamemanager.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "rewards/reward_manager.h"

namespace {

class OreTest : public mining_test::MineGame {
 protected:
  void SetUp() override {
    MineGame::SetUp();
    ASSERT_FALSE(mine().Spawned_Grid.empty());
    ore_ = mine().Spawned_Grid[0]->Ores[0];
    ore_->Init(0, BigNumber(100), BigNumber(50));
  }
  Gamemanager& gm() { return *game().gamemanager; }
  float Height() const { return ore_->Ore_trans->localScale().y; }

  Ore* ore_ = nullptr;
};

TEST_F(OreTest, DamageShrinksTheColumnAndDestroysAtZero) {
  const struct {
    int damage;
    float height;
    bool destroyed;
  } cases[] = {
      {0, 2.f, false},    {40, 0.35f + 1.65f * 0.6f, false}, {99, 0.35f + 1.65f * 0.01f, false},
      {100, 0.35f, true},  // exactly the remaining health is enough
      {250, 0.35f, true},  // never shorter than the empty column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ore_->Init(0, BigNumber(100), BigNumber(50));
    ore_->Damaged(BigNumber(c.damage));
    EXPECT_EQ(ore_->Health_now, BigNumber(100 - c.damage));
    EXPECT_NEAR(Height(), c.height, 1e-5f);
    EXPECT_NEAR(ore_->Ore_trans->localPosition().y, (c.height - 1.f) * 0.5f, 1e-5f);
    EXPECT_EQ(ore_->is_Die, c.destroyed);
    EXPECT_EQ(ore_->gameObject()->activeSelf(), !c.destroyed);
  }
  // Init makes it whole again, in the atlas column of its kind.
  ore_->Init(3, BigNumber(800), BigNumber(190));
  EXPECT_FALSE(ore_->is_Die);
  EXPECT_TRUE(ore_->gameObject()->activeSelf());
  EXPECT_EQ(ore_->Health_now, BigNumber(800));
  EXPECT_FLOAT_EQ(Height(), 2.f);
  EXPECT_FLOAT_EQ(ore_->mesh->baseMapST.z, 3.f * Ore::kAtlasColumn);
}

TEST_F(OreTest, DestructionPaysGoldThroughTheMultipliers) {
  Upgrade_manager& up = *game().upgrade;
  Inforce_inform& gold_inforce = game().inforce->inforce_list[size_t(Inforce_Type::Gold)];
  const struct {
    int upgrade_factor;  // gold upgrade's table entry
    int inforce_percent;
    bool buff;
    int paid;
  } cases[] = {
      {1, 0, false, 50},  {1, 0, true, 150},  {2, 50, false, 150},
      {2, 50, true, 450}, {3, 10, true, 495},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paid);
    up.Upgrade_list[2].Lv = 7;
    up.Gold_balance[7] = BigNumber(c.upgrade_factor);
    gold_inforce.Lv = 1;
    gold_inforce.Value_balance[1] = c.inforce_percent;
    game().reward->is_GoldBuff = c.buff;
    const BigNumber gold = gm().Gold, accum = gm().Accum_Gold, all = gm().ALL_Accum_Gold;

    ore_->Init(0, BigNumber(100), BigNumber(50));
    ore_->Damaged(BigNumber(100));
    EXPECT_EQ(gm().Gold, gold + BigNumber(c.paid));
    EXPECT_EQ(gm().Accum_Gold, accum + BigNumber(c.paid));
    EXPECT_EQ(gm().ALL_Accum_Gold, all + BigNumber(c.paid));
    EXPECT_EQ(gm().gold_system->lastText(), "+" + std::to_string(c.paid));
  }
}

TEST_F(OreTest, SecondDestructionPaysAndCountsNothing) {
  const int before = mine().Ore_Accum[0];
  ore_->Damaged(BigNumber(100));
  const BigNumber after_first = gm().Gold;
  ore_->Damaged(BigNumber(100));  // a second, overlapping blast in the same step
  EXPECT_EQ(gm().Gold, after_first);
  EXPECT_EQ(mine().Ore_Accum[0], before + 1);
}

TEST_F(OreTest, CollectionBonusIsPaidOnceAtTheGoal) {
  Ore_Sample& card = *mine().OreSample_list[0];
  mine().Ore_Accum[0] = 999;
  mine().SamplePanel_Open();
  EXPECT_FLOAT_EQ(card.Fill->fill(), 0.999f);
  EXPECT_TRUE(card.Slider_obj->activeSelf());

  // Not yet claimable: the touch opens the detail panel and pays nothing.
  const int dia = gm().Dia;
  mine().Bonus_Get(0);
  card.Touch();
  EXPECT_EQ(gm().Dia, dia);
  EXPECT_TRUE(mine().SamplePanel_obj->activeSelf());
  mine().SamplePanel_obj->SetActive(false);

  // The thousandth ore; the card shows it the next time the panel opens.
  ore_->Damaged(BigNumber(100));
  EXPECT_EQ(mine().Ore_Accum[0], 1000);
  EXPECT_TRUE(card.Slider_obj->activeSelf());
  mine().SamplePanel_Open();
  EXPECT_FALSE(card.Slider_obj->activeSelf());
  EXPECT_TRUE(card.Reward_obj->activeSelf());
  EXPECT_FALSE(card.RewardGet_obj->activeSelf());

  card.Touch();
  EXPECT_EQ(gm().Dia, dia + Mine_manager::kCollectionBonus);
  EXPECT_TRUE(mine().OreAccumBonus_Get[0]);
  EXPECT_TRUE(card.RewardGet_obj->activeSelf());
  EXPECT_FALSE(card.Reward_obj->activeSelf());
  EXPECT_FALSE(mine().SamplePanel_obj->activeSelf());

  card.Touch();
  mine().Bonus_Get(0);
  EXPECT_EQ(gm().Dia, dia + Mine_manager::kCollectionBonus);
  EXPECT_TRUE(mine().SamplePanel_obj->activeSelf());
}

}  // namespace
