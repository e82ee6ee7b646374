// The real interface at any window shape: every control of the Mine screen lies on the canvas
// and takes a press at its centre; the canvas keeps the width match of phone-shaped screens; the
// mouse aims on the field and drags a stick only from its ring; a popup shuts the sticks off; the
// start screen's and the account popups' buttons are reachable too.
#include <gtest/gtest.h>

#include <optional>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "persistence/login.h"
#include "platform/widgets.h"
#include "ui/popups.h"

namespace {

bool Inside(const Rect& r, Vec2 canvas) {
  const float e = 0.01f;
  return r.x >= -e && r.y >= -e && r.x + r.w <= canvas.x + e && r.y + r.h <= canvas.y + e;
}

class InterfaceLayoutTest : public test_support::GameTest {
 protected:
  // The canvas the client lays out for a window of `screen` pixels, after the game saw it.
  UiInput& Show(Vec2 screen) {
    g->scene.input().screenSize = screen;
    Frames(1);
    if (!input) input.emplace(g->scene);
    input->SetCanvasSize(g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen));
    return *input;
  }
  std::vector<GameObject*> Controls() const {
    std::vector<GameObject*> found;
    for (const auto& o : g->scene.objects()) {
      bool control = o->GetComponent<Button>() || o->GetComponent<VirtualJoystick>();
      if (control && o->activeInHierarchy()) found.push_back(o.get());
    }
    return found;
  }

  // Every button shown now under `root` lies on the canvas and takes a press at its centre, at
  // each of a few window shapes.
  void ExpectButtonsFitAndTakePresses(const char* root, const std::string& state) {
    const GameObject* top = g->scene.Find(root);
    ASSERT_TRUE(top) << root;
    for (Vec2 screen :
         {Vec2(540.f, 960.f), Vec2(1080.f, 2400.f), Vec2(1920.f, 1080.f), Vec2(800.f, 800.f)}) {
      UiInput& ui = Show(screen);
      Vec2 canvas = g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen);
      int buttons = 0;
      for (GameObject* o : Controls()) {
        const GameObject* up = o;
        while (up && up != top) up = up->parent();
        if (!o->GetComponent<Button>() || !up) continue;
        buttons++;
        std::string where = state + ": " + o->Path() + " at " + std::to_string(int(screen.x)) +
                            "x" + std::to_string(int(screen.y));
        Rect r = ui.RectOf(*o);
        EXPECT_TRUE(Inside(r, canvas)) << where;
        GameObject* hit = ui.HitTest(r.center());
        while (hit && hit != o) hit = hit->parent();
        EXPECT_EQ(hit, o) << where;
      }
      EXPECT_GT(buttons, 0) << state;
    }
  }

  std::optional<UiInput> input;  // made once the game is
};

TEST_F(InterfaceLayoutTest, EveryControlFitsAndTakesItsPressAtAnyWindowShape) {
  const Vec2 screens[] = {{540.f, 960.f},  {1080.f, 2400.f}, {1000.f, 700.f},  {1280.f, 1024.f},
                          {800.f, 800.f},  {1920.f, 1080.f}, {2400.f, 1080.f}, {400.f, 1400.f},
                          {1600.f, 640.f}, {700.f, 1000.f}};
  ASSERT_GE(Controls().size(), 7u);  // five menu buttons, three upgrades, two sticks
  for (Vec2 screen : screens) {
    UiInput& ui = Show(screen);
    Vec2 canvas = g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen);
    for (GameObject* o : Controls()) {
      std::string where =
          o->name + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
      if (const auto* stick = o->GetComponent<VirtualJoystick>()) {
        Vec2 rest = ui.StickRest(*stick), reach(stick->radius);
        EXPECT_TRUE(
            Inside(Rect{rest.x - reach.x, rest.y - reach.y, 2 * reach.x, 2 * reach.y}, canvas))
            << where;
        EXPECT_TRUE(ui.Reachable(*stick)) << where;
      } else {
        Rect r = ui.RectOf(*o);
        EXPECT_TRUE(Inside(r, canvas)) << where;
        GameObject* hit = ui.HitTest(r.center());
        while (hit && hit != o) hit = hit->parent();
        EXPECT_EQ(hit, o) << where;
      }
    }
  }
}

// The start screen in each of its states, the ranking popup on both of its pages and the
// settings popup with its cloud buttons.
TEST_F(InterfaceLayoutTest, TheAccountsScreensButtonsFitAndTakeTheirPresses) {
  Login& login = *g->registry.login;
  g->registry.ui_m->SetUIMode(GameMode::Login);
  for (LoginMode mode : {LoginMode::Enter, LoginMode::Error}) {
    login.LoginPaenl_reload(mode);
    ExpectButtonsFitAndTakePresses("UI/Login", "start screen " + std::to_string(int(mode)));
  }
  g->registry.ui_m->SetUIMode(GameMode::Mine);
  for (int i = 0; i < 12; i++) {
    login.Rank_inform_Global.Rank.push_back(i + 1);
    login.Rank_inform_Global.Nickname.push_back("User_" + std::to_string(i));
    login.Rank_inform_Global.Score.push_back(100000 - i);
  }
  login.Rank_Panel_Open();
  ExpectButtonsFitAndTakePresses("UI/Mine/RankingPopup", "ranking, first page");
  g->scene.Find("UI/Mine/RankingPopup/Frame/Pager/Next")->GetComponent<Button>()->Click();
  ExpectButtonsFitAndTakePresses("UI/Mine/RankingPopup", "ranking, second page");
  login.Rank_Panel_Close();
  g->registry.ui_m->MinePopup_Open(popup::Settings);
  ExpectButtonsFitAndTakePresses("UI/Mine/SettingsPopup", "settings");
}

TEST_F(InterfaceLayoutTest, PhoneShapedScreensKeepTheWidthMatch) {
  // Narrower than 9:16 the width match alone already fits: the canvas is 1080 wide as before.
  for (Vec2 screen : {Vec2(540.f, 960.f), Vec2(1080.f, 2400.f), Vec2(720.f, 1600.f)}) {
    Show(screen);
    const Canvas& canvas = *g->scene.Find("UI")->GetComponent<Canvas>();
    EXPECT_EQ(canvas.matchWidthOrHeight, 0.f);
    EXPECT_FLOAT_EQ(canvas.CanvasSize(screen).x, 1080.f) << screen.x << "x" << screen.y;
  }
}

TEST_F(InterfaceLayoutTest, TheMouseAimsOnTheFieldAndDragsAStickOnlyFromItsRing) {
  UiInput& ui = Show(Vec2(1000.f, 700.f));
  VirtualJoystick& right = *g->registry.player->Right_Joystick;
  Vec2 rest = ui.StickRest(right);
  // Inside the stick's touch area but off its ring: the field, where the mouse aims.
  EXPECT_FALSE(ui.MouseDown(0, rest + Vec2(0.f, right.radius * 1.6f)));
  EXPECT_FALSE(right.held());
  // On the ring: the stick is held from its drawn centre, the knob follows the pointer.
  ASSERT_TRUE(ui.MouseDown(0, rest + Vec2(right.radius * 0.5f, 0.f)));
  EXPECT_TRUE(right.held());
  EXPECT_NEAR(right.value().x, 0.5f, 1e-4f);
  ui.PointerMove(0, rest + Vec2(0.f, 2.f * right.radius));
  EXPECT_NEAR(right.value().y, 1.f, 1e-4f);
  ui.PointerUp(0, rest);
  EXPECT_FALSE(right.held());
  // A button takes the mouse as a finger: the weapon popup opens.
  GameObject* weapons = g->scene.Find("UI/Mine/Hud/Menu/Weapons");
  Vec2 at = ui.RectOf(*weapons).center();
  ASSERT_TRUE(ui.MouseDown(0, at));
  ui.PointerUp(0, at);
  Frames(1);
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Weapons));
}

TEST_F(InterfaceLayoutTest, APopupOrTheExitPanelShutsTheSticksOff) {
  UiInput& ui = Show(Vec2(540.f, 960.f));
  ASSERT_TRUE(ui.Reachable(*g->registry.player->Left_Joystick));
  g->registry.ui_m->MinePopup_Open(popup::Inforce);
  Frames(1);
  EXPECT_FALSE(ui.Reachable(*g->registry.player->Left_Joystick));
  EXPECT_FALSE(ui.Reachable(*g->registry.player->Right_Joystick));
  g->registry.ui_m->ClosePopup(GameMode::Mine, popup::Inforce);
  g->registry.ui_m->Exit_Panel->SetActive(true);
  Frames(1);
  EXPECT_FALSE(ui.Reachable(*g->registry.player->Right_Joystick));
  g->registry.ui_m->Exit_Panel->SetActive(false);
  Frames(1);
  EXPECT_TRUE(ui.Reachable(*g->registry.player->Right_Joystick));
}

}  // namespace
