// The boss stages on the real scene: the ladders, the stage panel's locks and rewards, a run's
// monsters, the win, failure and bonus figures, the last stage of the ladder and the record read
// from older saves.
#include <gtest/gtest.h>

#include <string>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/script_manager.h"
#include "modes/level_select.h"
#include "modes/monster_manager.h"
#include "persistence/save_system.h"
#include "platform/json.h"
#include "ui/popups.h"

namespace {

using test_support::N;

class MonsterTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m = g->registry.monster_m;
  }

  void Enter(int stage) {
    m->Panel_reload(stage);
    m->Game_Enter();
    ASSERT_EQ(gm->gameMode, GameMode::Boss);
  }
  // The boss falls to one blow, as the player's blasts would bring it down.
  void KillBoss() { m->Boss_monster->Damaged(m->Boss_monster->Health_now); }
  void Win(int stage) {
    Enter(stage);
    KillBoss();
    m->Game_Exit();
  }

  Monster_manager* m = nullptr;
};

TEST_F(MonsterTest, LaddersGrowByFourCutToTwoDigitsAndByFiveDia) {
  const struct {
    int i;
    const char* health;
    int dia;
  } kCases[] = {{0, "500", 100},     {1, "2000", 105},     {3, "32000", 115}, {4, "120000", 120},
                {6, "1900000", 130}, {8, "30000000", 140}, {49, "", 345}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.i);
    if (*c.health) {
      EXPECT_EQ(m->Health_balance[size_t(c.i)], N(c.health));
    }
    EXPECT_EQ(m->Dia_balance[size_t(c.i)], c.dia);
  }
  for (size_t i = 1; i < 50; i++) {
    EXPECT_EQ(m->Health_balance[i], (m->Health_balance[i - 1] * BigNumber(4)).ToPrecision(2));
  }
}

TEST_F(MonsterTest, ANewGameOpensOnStageOneWithTheBossesRealHealth) {
  EXPECT_EQ(m->Max_Clear_Lv, -1);
  EXPECT_EQ(m->See_num, 0);
  EXPECT_EQ(m->DemoStage_txt->text, "Stage 1");
  EXPECT_EQ(m->DemoDia_txt->text, "<sprite=1>100");
  // The boss of stage 0 has ten times ladder entry 1.
  EXPECT_EQ(m->DemoHealth_txt->text, Gamemanager::BigNumber_change(BigNumber(20000)));
  EXPECT_TRUE(m->EnterBtn_obj->activeSelf());
  EXPECT_FALSE(m->Locked_obj->activeSelf());
  EXPECT_EQ(m->Monster_img->sprite, "boss:1");
}

TEST_F(MonsterTest, StageZeroBossAndMinionsTakeTheirLadderEntries) {
  Enter(0);
  Monster& boss = *m->Boss_monster;
  EXPECT_EQ(boss.Health_max, BigNumber(20000));
  EXPECT_EQ(boss.Gold, BigNumber(2000));
  EXPECT_EQ(boss.Monster_num, 1);
  ASSERT_EQ(m->Spawned_monster.size(), 28u);
  for (const Monster* minion : m->Spawned_monster) {
    EXPECT_EQ(minion->Health_max, BigNumber(500));
    EXPECT_EQ(minion->Gold, BigNumber(50));
    EXPECT_EQ(minion->Monster_num, 0);
    EXPECT_TRUE(minion->gameObject()->activeSelf());
    // Exactly one skin shows: the stage number's.
    int shown = 0;
    for (const GameObject* skin : minion->Skin_obj) shown += skin->activeSelf();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(minion->Skin_obj[0]->activeSelf());
  }
  EXPECT_EQ(m->Stage_txt->text, "Stage 1");
  EXPECT_FALSE(m->IngameUpgrade_obj->activeSelf());
  // The camera looks at the middle between the player and the boss.
  Frames(1);
  Vec3 mid = (g->registry.player->transform().position() + boss.transform().position()) * 0.5f;
  Vec3 rig = g->registry.player->Camera_trans->position();
  EXPECT_NEAR(rig.x, mid.x, 1e-4f);
  EXPECT_NEAR(rig.z, mid.z, 1e-4f);
  // A hit on the boss shows on the HUD's figure as on its bar.
  boss.Damaged(BigNumber(5000));
  EXPECT_EQ(m->HealthValue_txt->text, Gamemanager::BigNumber_change(BigNumber(15000)));
  Frames(1);
  EXPECT_FLOAT_EQ(m->Health_Slider->fill(), 0.75f);
  // Waves of three while any minion is free: the pool of 36 fills up after three waves.
  const int free_at_start = int(m->NonSpawned_monster.size());
  for (int wave = 1; wave <= 4; wave++) {
    for (int i = 0; i < int(m->Spawn_Cool_max / Time::kFixedDeltaTime) + 1; i++)
      g->Step(Time::kFixedDeltaTime);
    EXPECT_EQ(int(m->Spawned_monster.size()), 28 + std::min(3 * wave, free_at_start)) << wave;
  }
}

TEST_F(MonsterTest, AMinionsHealthBarShrinksTowardItsLeftAndItsGoldJoinsTheRun) {
  Enter(0);
  Monster& minion = *m->Spawned_monster.front();
  EXPECT_FALSE(minion.Canvas_obj->activeSelf());
  minion.Damaged(BigNumber(125));
  EXPECT_TRUE(minion.Canvas_obj->activeSelf());
  EXPECT_FLOAT_EQ(minion.Fill->localScale().x, 0.75f);
  EXPECT_NEAR(minion.Fill->localPosition().x, 0.25f * -2.321f, 1e-5f);
  const BigNumber gold = gm->Gold;
  minion.Damaged(BigNumber(375));
  EXPECT_TRUE(minion.is_Die);
  EXPECT_FALSE(minion.gameObject()->activeSelf());
  EXPECT_EQ(m->Spawned_monster.size(), 27u);
  const BigNumber paid = gm->Gold_Buff(BigNumber(50));
  EXPECT_EQ(m->Accum_Gold, paid);
  EXPECT_EQ(gm->Gold - gold, paid);
  // The boss's gold is paid but is not the run's.
  KillBoss();
  EXPECT_EQ(m->Accum_Gold, paid);
  EXPECT_EQ(m->Clear_Gold_txt->text, Gamemanager::BigNumber_change(paid));
}

TEST_F(MonsterTest, StagesUpToOnePastTheRecordOpenAndReplaysPayATenth) {
  m->Max_Clear_Lv = 3;
  const struct {
    int stage;
    bool open;
    int dia;
  } kCases[] = {{0, true, 10}, {3, true, 11}, {4, true, 120}, {5, false, 125}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stage);
    m->Panel_reload(c.stage);
    EXPECT_EQ(m->EnterBtn_obj->activeSelf(), c.open);
    EXPECT_EQ(m->Locked_obj->activeSelf(), !c.open);
    EXPECT_EQ(m->Price_return(c.stage), c.dia);
  }
  // A locked stage does not start, whatever calls its enter.
  m->Panel_reload(5);
  m->Game_Enter();
  EXPECT_EQ(gm->gameMode, GameMode::Mine);

  const int dia = gm->Dia;
  Enter(4);
  KillBoss();
  EXPECT_EQ(gm->Dia, dia + 120);
  EXPECT_EQ(m->Max_Clear_Lv, 4);
  EXPECT_EQ(m->Clear_Dia_txt->text, "120");
  EXPECT_EQ(m->Clear_Stage_txt->text, "Stage 5");
  EXPECT_EQ(m->Clear_Monster_img->sprite, "boss:5");
  m->Game_Exit();
  Enter(4);
  KillBoss();
  EXPECT_EQ(gm->Dia, dia + 132);
  EXPECT_EQ(m->Max_Clear_Lv, 4);
  // A lower stage won later leaves the record where it is.
  m->Game_Exit();
  Win(1);
  EXPECT_EQ(m->Max_Clear_Lv, 4);
}

TEST_F(MonsterTest, TheBonusIsThreeTimesTheRunsGoldAndDiaTakenOnce) {
  m->Max_Clear_Lv = 3;
  Enter(4);
  m->Accum_Gold = BigNumber(1000).ToPrecision(17);
  KillBoss();
  EXPECT_EQ(m->Bonus_Gold_txt->text, Gamemanager::BigNumber_change(BigNumber(3000)));
  EXPECT_EQ(m->Bonus_Dia_txt->text, "360");
  EXPECT_TRUE(m->Bonus_obj->activeInHierarchy());
  const BigNumber gold = gm->Gold;
  const int dia = gm->Dia;
  m->Bonus_View();
  m->Bonus_View();
  Frames(2);
  EXPECT_EQ(gm->Gold - gold, BigNumber(3000));
  EXPECT_EQ(gm->Dia, dia + 360);
  EXPECT_FALSE(m->Bonus_obj->activeSelf());
}

TEST_F(MonsterTest, TheClockRunsOutIntoTheFailurePanelWithTheEntrysLabel) {
  m->Max_Clear_Lv = 3;
  const int dia = gm->Dia;
  Enter(4);
  EXPECT_EQ(m->Stage_txt->text, "Stage 5");
  m->TimeLimit_now = 0.05f;
  Frames(6);
  EXPECT_FALSE(gm->is_gaming);
  EXPECT_TRUE(g->registry.ui_m->uiElements[size_t(GameMode::Boss)]
                  .popups[popup::Defeat]
                  .PopupObject->activeSelf());
  EXPECT_EQ(m->Fail_Stage_txt->text, "Stage 5");
  EXPECT_EQ(m->Fail_Monster_img->sprite, "boss:5");
  EXPECT_EQ(gm->Dia, dia);
  EXPECT_EQ(m->Max_Clear_Lv, 3);
  // Standing monsters take no hits and pay nothing once the run is over; no wave comes.
  const size_t standing = m->Spawned_monster.size();
  Monster& boss = *m->Boss_monster;
  KillBoss();
  EXPECT_FALSE(boss.is_Die);
  EXPECT_EQ(boss.Health_now, boss.Health_max);
  Frames(int(m->Spawn_Cool_max * 60.f) + 5);
  EXPECT_EQ(m->Spawned_monster.size(), standing);
  m->Game_Exit();
  EXPECT_EQ(gm->gameMode, GameMode::Mine);
  EXPECT_TRUE(m->NonSpawned_monster.size() == 36u && m->Spawned_monster.empty());
  EXPECT_FALSE(boss.gameObject()->activeSelf());
}

TEST_F(MonsterTest, AfterTheLastStageThePanelAndPickerStayOnIt) {
  m->Max_Clear_Lv = Monster_manager::kLastStage - 1;
  Win(Monster_manager::kLastStage);
  EXPECT_EQ(m->Max_Clear_Lv, 48);
  EXPECT_EQ(m->See_num, 48);
  EXPECT_EQ(m->DemoStage_txt->text, "Stage 49");
  EXPECT_EQ(m->level_select->See_num, 48);
  EXPECT_EQ(m->Price_return(48), 34);
  m->MonsterPanel_Close();
  m->MonsterPanel_Open();
  EXPECT_EQ(m->level_select->See_num, 48);
  EXPECT_FLOAT_EQ(m->level_select->Scroll_value, 48.f);
}

// The record as saves of every age hold it: before the ladder's -1 a new game saved 0.
TEST_F(MonsterTest, OlderSavesUntouchedZeroIsReadAsNoStageCleared) {
  const struct {
    bool marked;
    int saved;
    int read;
  } kCases[] = {{false, 0, -1}, {false, 3, 3}, {true, 0, 0}, {true, -1, -1}, {true, 99, 48}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.marked) + " " + std::to_string(c.saved));
    Json j = Json::parse(SaveData::Capture(g->registry).ToText());
    j["MonsterMax_Clear_Lv"] = c.saved;
    if (!c.marked) j.erase("MonsterClear_Ladder");
    std::optional<SaveData> d = SaveData::FromText(j.dump(), SaveData{});
    ASSERT_TRUE(d);
    LoadData::Load(g->registry, d);
    EXPECT_EQ(m->Max_Clear_Lv, c.read);
    // Saved again, the record carries the marker, so the next read keeps it.
    Json again = Json::parse(SaveData::Capture(g->registry).ToText());
    EXPECT_EQ(again["MonsterClear_Ladder"], true);
    EXPECT_EQ(again["MonsterMax_Clear_Lv"], c.read);
  }
}

}  // namespace
