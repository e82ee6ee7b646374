// The 3x reward of each run's end panel answers its press: a frame later the offer gives way to
// what was actually paid, and an alert says the same. A sum far below the player's total keeps
// fewer digits, so what was paid can be less than three times the run's gold: the panel then
// says what the totals really gained, not what was asked.
#include <gtest/gtest.h>

#include <functional>

#include "../headless/test_session.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "rewards/reward_views.h"

namespace {

using test_support::N;
using test_support::ShownAlerts;

class TripleBonusTest : public test_support::GameTest {
 protected:
  struct Run {
    const char* name;
    // Plays a run to its end panel with `gold` earned; returns the offer's button.
    std::function<GameObject*(const BigNumber& gold)> finish;
    std::function<Triple_Bonus*()> view;
    std::function<void()> leave;
    bool pays_dia;
  };
  std::vector<Run> Runs() {
    auto& r = g->registry;
    return {
        {"infinite",
         [&](const BigNumber& gold) {
           r.inf_m->Game_Enter();
           r.inf_m->Score_now = 500;  // one dia per 50 points, past no best: 10
           r.inf_m->AccumGold = gold;
           r.inf_m->Game_End();
           return r.inf_m->BonusBtn_obj;
         },
         [&] { return r.inf_m->Bonus_view; }, [&] { r.inf_m->Game_Exit(); }, true},
        {"gold box",
         [&](const BigNumber& gold) {
           r.goldbox_m->Game_Enter();
           r.goldbox_m->AccumGold = gold;
           r.goldbox_m->Game_End();
           return r.goldbox_m->BonusBtn_obj;
         },
         [&] { return r.goldbox_m->Bonus_view; }, [&] { r.goldbox_m->Game_Exit(); }, false},
        {"boss",
         [&](const BigNumber& gold) {
           r.monster_m->Panel_reload(0);
           r.monster_m->Game_Enter();
           r.monster_m->Accum_Gold = gold;
           r.monster_m->Game_Win();
           return r.monster_m->Bonus_obj;
         },
         [&] { return r.monster_m->Bonus_view; }, [&] { r.monster_m->Game_Exit(); }, true},
    };
  }
};

TEST_F(TripleBonusTest, TheEndPanelShowsWhatTheBonusPaidAndAnAlertSaysIt) {
  struct Case {
    const char* start_gold;  // the player's gold before the bonus
    const char* run_gold;
    bool whole;  // the totals gain all of three times the run's gold
  };
  const Case cases[] = {
      {"1000", "1234", true},
      // Kept at one digit, 10^40 leaves no room for a few thousand more: nothing is gained.
      {"1e40", "1234", false},
  };
  for (const Run& run : Runs()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(run.name) + " from " + c.start_gold);
      Frames(200);  // earlier alerts gone
      GameObject* offer = run.finish(N(c.run_gold));
      Triple_Bonus* view = run.view();
      ASSERT_TRUE(offer && view && view->Paid_obj);
      Frames(60);
      EXPECT_TRUE(offer->activeInHierarchy());
      EXPECT_FALSE(view->Paid_obj->activeInHierarchy());

      gm->Gold = N(c.start_gold);
      BigNumber gold = gm->Gold;
      int dia = gm->Dia;
      offer->GetComponent<Button>()->Click();
      Frames(2);  // the grant comes a frame after the press
      BigNumber paid = gm->Gold - gold;
      int paid_dia = gm->Dia - dia;
      EXPECT_EQ(paid == N(c.run_gold) * BigNumber(3), c.whole)
          << Gamemanager::BigNumber_change(paid);
      EXPECT_EQ(paid_dia > 0, run.pays_dia);
      EXPECT_FALSE(offer->activeInHierarchy());
      EXPECT_TRUE(view->Paid_obj->activeInHierarchy());
      std::string gold_text = Gamemanager::BigNumber_change(paid);
      EXPECT_EQ(view->PaidGold_txt->text, "<sprite=0>" + gold_text);
      if (run.pays_dia) {
        EXPECT_EQ(view->PaidDia_txt->text, "<sprite=1>" + std::to_string(paid_dia));
      }
      std::string said = "보상 3배로 <sprite=0>" + gold_text +
                         (run.pays_dia ? ", <sprite=1>" + std::to_string(paid_dia) : "") +
                         "를 획득하였습니다.";
      EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{said});
      // A second press in the same panel pays nothing more.
      offer->GetComponent<Button>()->Click();
      Frames(2);
      EXPECT_EQ(gm->Dia, dia + paid_dia);
      run.leave();
    }
  }
}

}  // namespace
