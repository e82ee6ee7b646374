// The interface shell on the real scene: popups addressed by mode and index, the back key and
// its exit panel, pooled alert messages and the quit button's last save.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/gamemanager.h"
#include "headless/game_commands.h"
#include "rewards/reward_manager.h"
#include "scene/ui_kit.h"
#include "ui/popups.h"
#include "world/mine_manager.h"

namespace {

using test_support::ReadText;
using test_support::ShownAlerts;
class UiShellTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    ui = g->registry.ui_m;
  }

  // Every popup of every mode that is open, as "mode/index".
  std::vector<std::string> OpenPopups() const {
    std::vector<std::string> open;
    for (const UIElement& e : ui->uiElements) {
      for (int i = 0; i < int(e.popups.size()); i++) {
        if (ui->IsPopupOpen(e.mode, i)) open.push_back(e.name + "/" + std::to_string(i));
      }
    }
    return open;
  }

  bool ExitPanelShown() const { return ui->Exit_Panel->activeSelf(); }

  void Back() {
    session->scene().input().backPressed = true;
    g->Step(1.f / 60.f);
  }

  void RunFor(double seconds) { headless::RunSeconds(session->game(), seconds); }

  UI_manager* ui = nullptr;
};

// The builder and the managers share the popups' names: each name finds the panel built for it,
// and no two names share one (the buffs once opened the ore collection, the ranking the rebirth).
TEST_F(UiShellTest, EveryNamedPopupIsItsOwnPanel) {
  const struct {
    GameMode mode;
    int index;
    const char* name;
  } cases[] = {
      {GameMode::Mine, popup::MineSelect, "MinePopup"},
      {GameMode::Mine, popup::Weapons, "WeaponPopup"},
      {GameMode::Mine, popup::Drones, "DronePopup"},
      {GameMode::Mine, popup::BossStages, "BossPopup"},
      {GameMode::Mine, popup::Inforce, "InforcePopup"},
      {GameMode::Mine, popup::Rebirth, "RebirthPopup"},
      {GameMode::Mine, popup::Collection, "CollectionPopup"},
      {GameMode::Mine, popup::Settings, "SettingsPopup"},
      {GameMode::Mine, popup::Shop, "ShopPopup"},
      {GameMode::Mine, popup::Ranking, "RankingPopup"},
      {GameMode::Mine, popup::Buffs, "BuffPopup"},
      {GameMode::Infinite, popup::Result, "ResultPopup"},
      {GameMode::GoldBox, popup::Result, "ResultPopup"},
      {GameMode::Boss, popup::Defeat, "DefeatPopup"},
      {GameMode::Boss, popup::Victory, "VictoryPopup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UIElement& e = ui->uiElements[size_t(c.mode)];
    ASSERT_LT(c.index, int(e.popups.size()));
    EXPECT_EQ(e.popups[size_t(c.index)].name, c.name);
    EXPECT_EQ(e.popups[size_t(c.index)].PopupObject->name, c.name);
  }
  EXPECT_EQ(int(ui->uiElements[0].popups.size()), int(popup::kMineCount));

  g->registry.reward_m->BuffPanel_Open();
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Mine/10"});
  ui->Popup_Close();
  g->registry.mine_m->SamplePanel_Open();
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Mine/6"});
}

// Every popup and panel closes from its top right corner with the same red button and its
// cross, the transfer panel too.
TEST_F(UiShellTest, EveryCornerCloseButtonIsTheRedCross) {
  std::vector<const GameObject*> closes;
  std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
    const RectTransform* rect = o.GetComponent<RectTransform>();
    if (o.name == "Close" && o.GetComponent<Button>() && rect && rect->anchorMin == Vec2(1.f))
      closes.push_back(&o);
    for (const Transform* child : o.transform().children()) walk(*child->gameObject());
  };
  for (const GameObject* root : g->scene.roots()) walk(*root);
  ASSERT_TRUE(g->scene.Find("UI/TransferPanel/Frame/Close"));
  EXPECT_GT(closes.size(), 10u);
  for (const GameObject* close : closes) {
    SCOPED_TRACE(close->Path());
    const Image* face = close->GetComponent<Image>();
    ASSERT_TRUE(face);
    EXPECT_EQ(Vec4(face->color), Vec4(ui_kit::palette::kButtonRed));
    const GameObject* cross = close->Find("X");
    ASSERT_TRUE(cross && cross->GetComponent<Image>());
    EXPECT_EQ(cross->GetComponent<Image>()->sprite, "close");
    EXPECT_FALSE(close->Find("Label"));
  }
}

TEST_F(UiShellTest, PopupsOpenAndCloseByModeAndIndex) {
  const struct {
    GameMode mode;
    int index;
    const char* opens;  // nullptr: the address holds no popup
  } cases[] = {
      {GameMode::Mine, 0, "Mine/0"},
      {GameMode::Mine, 8, "Mine/8"},
      {GameMode::Infinite, 0, "Infinite/0"},
      {GameMode::Boss, 1, "Boss/1"},
      {GameMode::Mine, 10, "Mine/10"},
      {GameMode::Mine, 11, nullptr},
      {GameMode::Mine, 99, nullptr},
      {GameMode::Mine, -1, nullptr},
      {GameMode::GoldBox, 1, nullptr},
      {GameMode::Login, 0, nullptr},
      {GameMode(17), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.mode)) + "/" + std::to_string(c.index));
    ui->ShowPopup(c.mode, c.index);
    EXPECT_EQ(OpenPopups(),
              c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
    ui->ClosePopup(c.mode, c.index);
    EXPECT_TRUE(OpenPopups().empty());
  }
  ui->MinePopup_Open(3);
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Mine/3"});
}

TEST_F(UiShellTest, PopupCloseTakesTheFirstOpenInTableOrder) {
  ui->ShowPopup(GameMode::Mine, 5);
  ui->ShowPopup(GameMode::Mine, 1);
  ui->ShowPopup(GameMode::Boss, 0);  // not the current mode's: untouched
  ui->Popup_Close();
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"Mine/5", "Boss/0"}));
  ui->Popup_Close();
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Boss/0"});
  ui->Popup_Close();
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Boss/0"});
}

TEST_F(UiShellTest, ClosingListReappearsWhenItsPopupCloses) {
  GameObject* hud = session->scene().Find("UI/Controls");
  ASSERT_TRUE(hud);
  ui->uiElements[0].popups[1].Closing_list = {hud};
  ui->uiElements[0].popups[2].Closing_list = {hud};
  ui->ShowPopup(GameMode::Mine, 1);
  EXPECT_FALSE(hud->activeSelf());
  ui->ShowPopup(GameMode::Mine, 2);
  ui->ClosePopup(GameMode::Mine, 1);
  EXPECT_TRUE(hud->activeSelf());  // even though popup 2 still hides it
}

TEST_F(UiShellTest, SetUIModeShowsOneScreenRoot) {
  GameObject* mine = ui->uiElements[0].uiObject;
  ui->SetUIMode(GameMode::Mine);  // to the current mode: hidden and shown again
  EXPECT_TRUE(mine->activeSelf());
  ui->ShowPopup(GameMode::Mine, 4);
  ui->SetUIMode(GameMode::GoldBox);
  EXPECT_FALSE(mine->activeSelf());
  EXPECT_TRUE(ui->uiElements[2].uiObject->activeSelf());
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Mine/4"});  // popups are not touched
  ui->Is_Changing = true;
  ui->SetUIMode(GameMode::Boss);
  EXPECT_EQ(ui->currentMode, GameMode::GoldBox);
  EXPECT_TRUE(ui->uiElements[2].uiObject->activeSelf());
}

TEST_F(UiShellTest, BackKeyOffersTheExitPanelOnlyWithNoPopupOpen) {
  ui->ShowPopup(GameMode::Mine, 2);
  Back();
  EXPECT_FALSE(ExitPanelShown());  // the back key never closes a popup...
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"Mine/2"});
  ui->ClosePopup(GameMode::Mine, 2);
  RunFor(0.5);
  EXPECT_FALSE(ExitPanelShown());  // ... nor acts when not pressed
  Back();
  EXPECT_TRUE(ExitPanelShown());

  EXPECT_EQ(test_support::Run(*session, "click UI/ExitPanel/Frame/Cancel\nrun 0.5\n").failures, 0);
  EXPECT_FALSE(ExitPanelShown());  // one press, one panel
}

TEST_F(UiShellTest, DontEscapePopupBlocksTheBackKeyUntilAnyClose) {
  g->registry.gamemanager->GameMode_Change(GameMode::Infinite);
  ui->ShowPopup(GameMode::Infinite, 0);  // the result popup
  ASSERT_TRUE(ui->Dont_Escape_Mode);
  Back();
  EXPECT_FALSE(ExitPanelShown());
  ui->ClosePopup(GameMode::Infinite, 0);
  EXPECT_FALSE(ui->Dont_Escape_Mode);
  Back();
  EXPECT_TRUE(ExitPanelShown());

  // The flag follows the last open: a blocking popup of another mode blocks too.
  ui->Exit_Panel->SetActive(false);
  ui->ShowPopup(GameMode::Boss, 1);
  Back();
  EXPECT_FALSE(ExitPanelShown());
}

// An alert reads whole for about two seconds (the scene's timing), then fades and leaves.
TEST_F(UiShellTest, AlertsRiseFadeAndLeave) {
  ui->Alert("첫 메시지");
  ASSERT_EQ(ShownAlerts(*g), std::vector<std::string>{"첫 메시지"});
  GameObject* o = g->registry.polling_m->Polling_List[size_t(Objects_Type::Alert)].Objects[0];
  Alert& alert = *o->GetComponent<Alert>();
  ASSERT_GE(alert.Hold_Time, 1.8f);
  ASSERT_GT(alert.Show_Time, alert.Hold_Time);
  RectTransform& rect = *o->GetComponent<RectTransform>();
  const float base_y = rect.anchoredPosition.y;
  RunFor(alert.Hold_Time - 0.1f);
  EXPECT_EQ(alert.txt->color.a, 1.f);
  const float risen = rect.anchoredPosition.y;
  EXPECT_GT(risen, base_y);
  RunFor((alert.Show_Time - alert.Hold_Time) * 0.5f + 0.1f);  // half way through its fade
  EXPECT_LT(alert.txt->color.a, 0.6f);
  EXPECT_GT(alert.txt->color.a, 0.4f);
  EXPECT_GT(rect.anchoredPosition.y, risen);
  RunFor(alert.Show_Time);
  EXPECT_TRUE(ShownAlerts(*g).empty());

  ui->Alert("again");  // the next object of the ring, from its start position
  RunFor(1.f / 60.f);
  GameObject* next = g->registry.polling_m->Polling_List[size_t(Objects_Type::Alert)].Objects[1];
  EXPECT_TRUE(next->activeSelf());
  EXPECT_EQ(next->GetComponent<Alert>()->txt->color.a, 1.f);
}

TEST_F(UiShellTest, AFullRingTakesOverTheOldestMessageAndRestartsIt) {
  const auto& pool = g->registry.polling_m->Polling_List[size_t(Objects_Type::Alert)].Objects;
  ASSERT_EQ(pool.size(), 5u);
  RectTransform& rect = *pool[0]->GetComponent<RectTransform>();
  const Alert& first = *pool[0]->GetComponent<Alert>();
  const float base_y = rect.anchoredPosition.y;
  for (const char* text : {"a", "b", "c", "d", "e"}) ui->Alert(text);
  const float before = first.Show_Time - 0.6f;
  RunFor(before);
  ui->Alert("f");
  EXPECT_EQ(ShownAlerts(*g), (std::vector<std::string>{"f", "b", "c", "d", "e"}));
  // Restarted at once, before its next update: a message raised late in a frame is drawn so.
  EXPECT_EQ(rect.anchoredPosition.y, base_y);
  EXPECT_EQ(first.txt->color.a, 1.f);
  RunFor(0.7);  // b to e have lived out their time; f only 0.7 s, risen from the start again
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"f"});
  EXPECT_NEAR(rect.anchoredPosition.y, base_y + first.Rise * 0.7f / first.Show_Time, 2.f);
  EXPECT_EQ(first.txt->color.a, 1.f);
  RunFor(first.Show_Time);
  EXPECT_TRUE(ShownAlerts(*g).empty());
}

TEST_F(UiShellTest, QuitButtonWritesTheSaveAndQuits) {
  g->registry.gamemanager->Get_RealGold(4321);
  g->registry.gamemanager->Get_Dia(12);
  Back();
  ASSERT_TRUE(ExitPanelShown());
  EXPECT_EQ(test_support::Run(*session, "click UI/ExitPanel/Frame/Quit\n").failures, 0);
  EXPECT_TRUE(session->quit());
  EXPECT_EQ(ReadText(dir.save_file()), SaveData::Capture(g->registry).ToText());
  std::optional<SaveData> saved = SaveData::FromText(ReadText(dir.save_file()), SaveData{});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Gold, 4321);
  EXPECT_EQ(saved->Dia, 12);
}

}  // namespace
