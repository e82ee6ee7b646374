// Reward grants and the timed gold bonus of Mine mode on the real scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/gamemanager.h"
#include "rewards/reward_manager.h"
#include "ui/sfx_manager.h"

namespace {

using test_support::N;
using test_support::ShownAlerts;

class RewardsTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    reward = g->registry.reward_m;
    Frames(1);
  }
  int BonusSounds() const { return Plays(SFX_type::Bonus); }

  Reward_manager* reward = nullptr;
};

TEST_F(RewardsTest, EachRewardButtonGrantsItsOwnKindOneFrameLater) {
  reward->Bonus_value = N("500");
  BigNumber gold = gm->Gold;
  int sounds = BonusSounds();
  // Two reward buttons in the same frame: a ticket refill and a bonus claim.
  reward->ShowRewardAd(AD_Type::Ticket);
  reward->ShowRewardAd(AD_Type::Bonus);
  EXPECT_TRUE(ShownAlerts(*g).empty());
  EXPECT_EQ(BonusSounds(), sounds);
  Frames(1);
  EXPECT_EQ(gm->Gold, gold + N("500"));  // paid once, not twice
  // Routines due in the same frame run in no promised order, so neither do their alerts.
  EXPECT_THAT(ShownAlerts(*g), ::testing::UnorderedElementsAre("티켓이 모두 충전되었습니다.",
                                                               "<sprite=0>500를 획득하였습니다."));
  EXPECT_EQ(BonusSounds(), sounds + 2);
  Frames(3);
  EXPECT_EQ(BonusSounds(), sounds + 2);
}

TEST_F(RewardsTest, BonusOfferFollowsPowerAndPaysExactlyOnClaim) {
  ASSERT_EQ(gm->gameMode, GameMode::Mine);
  TextLabel& label = *g->scene.Find("UI/Mine/Hud/Top/Ruby")->GetComponent<TextLabel>();
  reward->Bonus_value_txt = &label;
  reward->Bonus_Cool_max = 1.f;
  reward->Bonus_Cool_now = 0.5f;
  gm->Power = N("1000");
  // Challenge-mode time does not count; back in Mine the timer resumes where it stopped.
  gm->GameMode_Change(GameMode::Infinite);
  Frames(60);
  EXPECT_FLOAT_EQ(reward->Bonus_Cool_now, 0.5f);
  gm->GameMode_Change(GameMode::Mine);
  Frames(29);
  EXPECT_TRUE(reward->Bonus_value.IsZero());
  Frames(2);
  // 1000 x 1200 to the power 0.678 is about 13,233.8; two digits 13,000; the gold buff x 3.
  EXPECT_EQ(reward->Bonus_value, N("39000"));
  EXPECT_EQ(label.text, Gamemanager::BigNumber_change(N("39000")));
  EXPECT_LT(reward->Bonus_Cool_now, 0.1f);

  BigNumber gold = gm->Gold, accum = gm->Accum_Gold, all = gm->ALL_Accum_Gold;
  reward->Bonus_AD_View();
  EXPECT_EQ(gm->Gold, gold + N("39000"));
  EXPECT_EQ(gm->Accum_Gold, accum + N("39000"));
  EXPECT_EQ(gm->ALL_Accum_Gold, all + N("39000"));
  EXPECT_EQ(ShownAlerts(*g),
            std::vector<std::string>{"<sprite=0>" + Gamemanager::BigNumber_change(N("39000")) +
                                     "를 획득하였습니다."});
}

}  // namespace
