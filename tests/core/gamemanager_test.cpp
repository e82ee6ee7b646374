// The game-state manager on the real scene: the gold multipliers, where each income and spend
// lands, and the mode switch with its world roots, screen roots and music.
#include "core/gamemanager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../headless/test_session.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "rewards/reward_manager.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace {

using test_support::N;

class GamemanagerTest : public test_support::GameTest {
 protected:
  // Puts the gold upgrade at a level whose table entry is `multiplier` and the reinforcement
  // gold bonus at `percent`.
  void SetMultipliers(const BigNumber& multiplier, int percent, bool buff) {
    g->registry.upgrade_m->Upgrade_list[2].Lv = 3;
    g->registry.upgrade_m->Gold_balance[3] = multiplier;
    Inforce_inform& gold = g->registry.inforce_m->inforce_list[int(Inforce_Type::Gold)];
    gold.Value_balance[size_t(gold.Lv)] = percent;
    g->registry.reward_m->is_GoldBuff = buff;
  }

  void ExpectGoldFields(const BigNumber& gold, const BigNumber& accum, const BigNumber& all) {
    EXPECT_EQ(gm->Gold, gold) << gm->Gold.MantissaText() << "e" << gm->Gold.Exponent();
    EXPECT_EQ(gm->Accum_Gold, accum);
    EXPECT_EQ(gm->ALL_Accum_Gold, all);
  }
};

TEST_F(GamemanagerTest, GoldBuffAppliesEveryMultiplierWithTruncation) {
  const struct {
    BigNumber amount;
    BigNumber multiplier;
    int percent;
    bool buff;
    BigNumber expected;
  } cases[] = {
      {10, 1, 0, true, 30},
      {10, 2, 25, true, 75},  // 10 x 2 x 125 / 100 x 3
      {10, 1, 0, false, 10},
      {10, 2, 25, false, 25},
      {0, 5, 50, true, 0},
      {N("12.5"), 4, 0, true, 150},
      // Three-digit operands keep three digits: 999 x 101 = 100899 becomes 100000, so the
      // result falls below the exact 3026.97.
      {999, 1, 1, true, 3000},
      {N("1e30"), N("1.5e10"), 100, true, N("9e40")},
  };
  for (const auto& c : cases) {
    SetMultipliers(c.multiplier, c.percent, c.buff);
    BigNumber v = gm->Gold_Buff(c.amount);
    EXPECT_EQ(v, c.expected) << c.amount.MantissaText() << " x " << c.multiplier.MantissaText()
                             << " +" << c.percent << "% -> " << v.MantissaText() << "e"
                             << v.Exponent();
  }
}

TEST_F(GamemanagerTest, IncomeLandsInTheRightFields) {
  SetMultipliers(1, 0, true);
  FloatingText& numbers = *gm->gold_system;
  ASSERT_TRUE(numbers.gameObject()->activeInHierarchy());

  gm->Get_Gold(10, Vec3(0.f));  // an ore worth 10: buffed to 30
  ExpectGoldFields(30, 30, 30);
  EXPECT_EQ(numbers.lastText(), "+30");

  gm->Get_PureGold(1234, Vec3(0.f));  // unchanged, shown folded: 1.23k -> BM3k
  ExpectGoldFields(1264, 1264, 1264);
  EXPECT_EQ(numbers.lastText(), "+BM3k");

  int shown = numbers.liveCount();
  gm->Get_RealGold(100);  // bonuses: unchanged and silent
  ExpectGoldFields(1364, 1364, 1364);
  EXPECT_EQ(numbers.liveCount(), shown);
  EXPECT_EQ(numbers.lastText(), "+BM3k");

  gm->Get_Ruby(7);
  gm->Get_Ruby(3);
  EXPECT_EQ(gm->Ruby, 10);
  EXPECT_EQ(gm->ALL_Accum_Ruby, 10);
  gm->Get_Dia(5);
  EXPECT_EQ(gm->Dia, 5);
  EXPECT_EQ(gm->Get_ALL_Gold(), 1364);
}

TEST_F(GamemanagerTest, RepeatedOreGoldFollowsEveryChangeOfItsMultipliers) {
  // The same amounts again and again, as a mine's ores pay them, with each multiplier changed
  // in between: every payment is the one Gold_Buff gives at that moment.
  const struct {
    const char* what;
    BigNumber amount, multiplier;
    int percent;
    bool buff;
    BigNumber paid;
  } steps[] = {
      {"first", 10, 1, 0, true, 30},
      {"the same again", 10, 1, 0, true, 30},
      {"the table entry rewritten", 10, 2, 0, true, 60},
      {"the reinforcement raised", 10, 2, 50, true, 90},
      {"the buff off", 10, 2, 50, false, 30},
      {"three digits keep three", 999, 1, 1, true, 3000},
      {"an equal amount held at more digits", N("999.00000"), 1, 1, true, N("3026.9700")},
      {"the first amount once more", 10, 1, 0, true, 30},
  };
  FloatingText& numbers = *gm->gold_system;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    SetMultipliers(step.multiplier, step.percent, step.buff);
    gm->Gold = 0;
    gm->Get_Gold(step.amount, Vec3(0.f));
    EXPECT_EQ(gm->Gold, step.paid) << gm->Gold.MantissaText() << "e" << gm->Gold.Exponent();
    std::string shown =
        "+" + Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(step.paid));
    EXPECT_EQ(numbers.lastText(), shown);
  }
}

TEST_F(GamemanagerTest, OreGoldKeepsAddingUpPastAHundredThousandWithoutUpgrades) {
  // A new game's gold upgrade is at level 0; totals are held at the digits of what is added.
  ASSERT_EQ(g->registry.upgrade_m->Upgrade_list[2].Lv, 0);
  gm->Gold = gm->Accum_Gold = gm->ALL_Accum_Gold = N("100e3");  // as a save holds it
  gm->Get_Gold(N("50"), Vec3(0.f));  // a dirt ore of mine 0, buffed to 150
  ExpectGoldFields(N("100150"), N("100150"), N("100150"));
}

TEST_F(GamemanagerTest, SpendingNeverRefusesAndLeavesTheTotals) {
  gm->Get_RealGold(100);
  gm->Get_Ruby(5);
  gm->Lose_Gold(250);  // more than in hand
  ExpectGoldFields(-150, 100, 100);
  gm->Lose_Ruby(8);
  EXPECT_EQ(gm->Ruby, -3);
  EXPECT_EQ(gm->ALL_Accum_Ruby, 5);
  gm->Lose_Dia(4);
  EXPECT_EQ(gm->Dia, -4);
}

TEST_F(GamemanagerTest, CalculateGoldRaisesHealthToThePower0678) {
  const struct {
    BigNumber health;
    double expected;
  } cases[] = {
      {1, 1.0},
      {0, 0.0},
      {1000000, std::pow(1e6, 0.678)},
      {N("1e100"), std::pow(10.0, 67.8)},
      {N("2.5e3"), std::pow(2500.0, 0.678)},
  };
  for (const auto& c : cases) {
    BigNumber gold = Gamemanager::CalculateGold(c.health);
    EXPECT_NEAR(gold.ToDouble(), c.expected, c.expected * 1e-12) << c.health.MantissaText();
    EXPECT_EQ(gold.Precision(), 17);  // a double's 17 significant digits
  }
}

TEST_F(GamemanagerTest, ModeChangeShowsOneWorldRootOneScreenAndItsMusic) {
  ASSERT_EQ(gm->Map_objs.size(), 4u);  // Mine, Infinite, GoldBox, Boss; the login has none
  SFX_manager& sfx = *g->registry.sfx;
  for (GameMode mode : {GameMode::Boss, GameMode::Infinite, GameMode::Mine, GameMode::GoldBox,
                        GameMode::Login, GameMode::Mine}) {
    gm->GameMode_Change(mode);
    int m = int(mode);
    EXPECT_EQ(gm->gameMode, mode);
    EXPECT_EQ(g->registry.ui_m->currentMode, mode);
    for (int i = 0; i < int(gm->Map_objs.size()); i++) {
      EXPECT_EQ(gm->Map_objs[size_t(i)]->activeSelf(), i == m) << "mode " << m << " root " << i;
    }
    for (const UIElement& e : g->registry.ui_m->uiElements) {
      EXPECT_EQ(e.uiObject->activeSelf(), e.mode == mode) << "mode " << m << " screen " << e.name;
    }
    EXPECT_EQ(sfx.BGM_Source->clip, mode == GameMode::Mine ? sfx.Main_BGM : sfx.Contents_BGM);
    EXPECT_TRUE(sfx.BGM_Source->isPlaying());
  }
}

}  // namespace
