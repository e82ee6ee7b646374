// Boss stages in the real scene, played as a player plays them: the entry button, the stage
// panel and its strip dragged through the console's pointer path, the run fought with the sticks
// until the boss falls or the clock runs out, the win and failure panels and the way back.
#include <gtest/gtest.h>

#include <string>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "mining_game.h"
#include "modes/level_select.h"
#include "modes/monster_manager.h"
#include "progression/upgrade_manager.h"
#include "ui/sfx_manager.h"

namespace {

constexpr const char* kStrip = "UI/Mine/BossPopup/Frame/Strip";

class BossRunTest : public mining_test::MineGame {
 protected:
  Monster_manager& m() { return *game().registry.monster_m; }
  Gamemanager& gm() { return *game().registry.gamemanager; }

  std::string Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(session(), script);
    EXPECT_EQ(r.failures, 0) << r.err;
    return r.out;
  }

  // A gunner whose blasts reach across the ring of minions to the boss.
  void MakeStrong() {
    game().registry.upgrade_m->Upgrade_list[0].Lv = 200;
    game().registry.upgrade_m->Upgrade_list[1].Lv = Upgrade_manager::kSpeedTableSize - 1;
    player().Balance_reload();
  }

  // Enters the stage the panel shows and fires north until the run ends or `seconds` pass.
  void Fight(float seconds) {
    Console(
        "click UI/Mine/Hud/Challenges/Boss\n"
        "click UI/Mine/BossPopup/Frame/Enter\n");
    ASSERT_EQ(Console("get mode\n"), "mode = Boss\n");
    player().Boom_range = 9.f;
    Console("stick right 0 1\n");
    for (float t = 0.f; t < seconds && gm().is_gaming; t += 0.5f) Console("run 0.5\n");
    Console("stick right 0 0\n");
  }

  int Tiks() {
    auto& rec = dynamic_cast<RecordingAudio&>(scene().audio());
    return rec.playCount(game().registry.sfx->Clips[int(SFX_type::Tik)]);
  }
};

TEST_F(BossRunTest, AStrongPlayerWinsStageOneForTheFullRewardThenATenthOnTheReplay) {
  EXPECT_EQ(Console("get boss.max_clear\n"), "boss.max_clear = -1\n");
  MakeStrong();
  const int dia = gm().Dia;
  Fight(60.f);
  EXPECT_EQ(Console("active UI/Boss/VictoryPopup\n"), "true\n");
  EXPECT_EQ(Console("text UI/Boss/VictoryPopup/Frame/Stage\n"), "Stage 1\n");
  EXPECT_EQ(Console("text UI/Boss/VictoryPopup/Frame/Dia/Value\n"), "100\n");
  EXPECT_EQ(gm().Dia, dia + 100);
  EXPECT_EQ(m().Max_Clear_Lv, 0);
  // Monsters left standing take no more hits once the boss has fallen.
  ASSERT_FALSE(m().Spawned_monster.empty());
  Monster& left = *m().Spawned_monster.front();
  BigNumber before = left.Health_now;
  left.Damaged(BigNumber(1000000));
  EXPECT_EQ(left.Health_now, before);
  EXPECT_FALSE(left.is_Die);

  Console("click UI/Boss/VictoryPopup/Frame/Leave\n");
  EXPECT_EQ(Console("get mode\n"), "mode = Mine\n");
  EXPECT_EQ(Console("active UI/Mine/BossPopup\n"), "true\n");
  // The panel moves on to the next stage; stage 1 is replayed from the strip.
  EXPECT_EQ(Console("get boss.see\n"), "boss.see = 1\n");
  Console("click UI/Mine/BossPopup/Frame/Close\n");
  Console(std::string("click UI/Mine/Hud/Challenges/Boss\ndrag ") + kStrip + " 100\nrun 2\n");
  ASSERT_EQ(Console("get boss.see\n"), "boss.see = 0\n");
  EXPECT_EQ(Console("text UI/Mine/BossPopup/Frame/Reward\n"), "<sprite=1>10\n");
  const int dia_replay = gm().Dia;
  Console("click UI/Mine/BossPopup/Frame/Enter\n");
  ASSERT_EQ(Console("get boss.stage\n"), "boss.stage = 0\n");
  player().Boom_range = 9.f;
  Console("stick right 0 1\n");
  for (int i = 0; i < 120 && gm().is_gaming; i++) Console("run 0.5\n");
  EXPECT_EQ(Console("active UI/Boss/VictoryPopup\n"), "true\n");
  EXPECT_EQ(gm().Dia, dia_replay + 10);
  EXPECT_EQ(m().Max_Clear_Lv, 0);

  // The bonus, taken once, pays three times the gold and the dia.
  const BigNumber gold = gm().Gold;
  Console(
      "click UI/Boss/VictoryPopup/Frame/Bonus\nclick UI/Boss/VictoryPopup/Frame/Bonus\nrun 0.1\n");
  EXPECT_EQ(gm().Dia, dia_replay + 40);
  EXPECT_GT(gm().Gold, gold);
  EXPECT_EQ(Console("active UI/Boss/VictoryPopup/Frame/Bonus\n"), "false\n");
}

TEST_F(BossRunTest, ANewGunnerFailsOnTimeAndIsPaidNoDia) {
  const int dia = gm().Dia;
  Fight(70.f);
  EXPECT_EQ(Console("active UI/Boss/DefeatPopup\n"), "true\n");
  EXPECT_EQ(Console("active UI/Boss/VictoryPopup\n"), "false\n");
  EXPECT_EQ(Console("text UI/Boss/DefeatPopup/Frame/Stage\n"), "Stage 1\n");
  EXPECT_EQ(gm().Dia, dia);
  EXPECT_EQ(m().Max_Clear_Lv, -1);
  // The minions it broke paid their gold as they fell, and the panel shows it.
  EXPECT_GT(m().Accum_Gold, BigNumber(0));
  EXPECT_EQ(Console("text UI/Boss/DefeatPopup/Frame/Gold/Value\n"),
            Gamemanager::BigNumber_change(m().Accum_Gold) + "\n");
  EXPECT_GT(m().Boss_monster->Health_now, BigNumber(0));
  Console("click UI/Boss/DefeatPopup/Frame/Leave\n");
  EXPECT_EQ(Console("get mode\n"), "mode = Mine\n");
  EXPECT_EQ(Console("get boss.minions\n"), "boss.minions = 0\n");
  // The upgrade controls hidden through the run are back.
  EXPECT_TRUE(m().IngameUpgrade_obj->activeSelf());
}

TEST_F(BossRunTest, TheStripSnapsHalvesToEvenAndTicksOncePerStagePassed) {
  m().Max_Clear_Lv = 10;
  Console("click UI/Mine/Hud/Challenges/Boss\n");
  ASSERT_EQ(Console("get boss.selected\n"), "boss.selected = 11\n");
  const struct {
    float drag;        // canvas units; leftward drags move the strip to higher stages
    std::string mid;   // the scroll value as the finger lets go
    std::string rest;  // and where the strip comes to rest
    int tiks;          // labels passed on the way, each ticking once
  } kCases[] = {
      {-250.f, "13.500", "14.000", 3},    // 13.5 snaps up to 14
      {50.f, "13.500", "14.000", 0},      // and back: 13.5 still snaps to 14, even
      {150.f, "12.500", "12.000", 2},     // 12.5 snaps down to 12
      {-9000.f, "49.000", "48.000", 36},  // past the last label: held at 49, back to 48
      {9000.f, "-1.000", "0.000", 48},    // past the first: held at -1, back to 0
  };
  for (const auto& c : kCases) {
    const int before = Tiks();
    Console(std::string("drag ") + kStrip + " " + std::to_string(c.drag) + "\n");
    EXPECT_EQ(Console("get boss.scroll\n"), "boss.scroll = " + c.mid + "\n") << c.drag;
    Console("run 3\n");
    EXPECT_EQ(Console("get boss.scroll\n"), "boss.scroll = " + c.rest + "\n") << c.drag;
    EXPECT_EQ(Tiks() - before, c.tiks) << c.drag;
  }
  // A tap on a label glides there, ticking once per label on the way and never per frame.
  const int before = Tiks();
  Console("click UI/Mine/BossPopup/Frame/Strip/Labels/N3\nrun 3\n");
  EXPECT_EQ(Console("get boss.selected\n"), "boss.selected = 3\n");
  EXPECT_EQ(Tiks() - before, 3);
  EXPECT_EQ(Console("text UI/Mine/BossPopup/Frame/StageName\n"), "Stage 4\n");
  EXPECT_EQ(Console("active UI/Mine/BossPopup/Frame/Enter\n"), "true\n");
}

TEST_F(BossRunTest, TheRecordIsSavedAndThePanelAndStripOpenOnTheNextStageAfterTheLoad) {
  m().Max_Clear_Lv = 4;
  Console("save\n");
  RestartSession();
  EXPECT_EQ(m().Max_Clear_Lv, 4);
  EXPECT_EQ(m().See_num, 5);
  EXPECT_EQ(m().DemoStage_txt->text, "Stage 6");
  EXPECT_EQ(m().DemoDia_txt->text, "<sprite=1>125");
  // Nothing ticks while the game starts; opening the panel moves the strip there, ticking once.
  EXPECT_EQ(Tiks(), 0);
  Console("click UI/Mine/Hud/Challenges/Boss\n");
  EXPECT_EQ(Console("get boss.selected\n"), "boss.selected = 5\n");
  EXPECT_EQ(Console("get boss.scroll\n"), "boss.scroll = 5.000\n");
  EXPECT_EQ(Tiks(), 1);
}

}  // namespace
