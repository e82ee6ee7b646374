// The interface: one screen root per mode with its numbered popups, the sticks, the alerts and
// the exit panel.
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "scene/builder.h"
#include "ui/modes.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Assembles the interface under one canvas: two stick areas, a hidden screen per mode with its
// popups, a pool of alerts and the exit panel. BuildInterface sets the order: the canvas and the
// controls object come first because the sticks are created under them, and BuildScreens records
// its screens, popups and frames in the Builder before the later builders receive it. Buttons
// reach the UI manager through pointers copied into their handlers.
VirtualJoystick& Stick(Builder& b, const char* name, Vec2 anchor_min, Vec2 anchor_max, Vec2 rest) {
  GameObject& o = b.s.CreateObject(name, b.controls);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = anchor_min;
  rt.anchorMax = anchor_max;
  // With a zero size delta the rectangle is exactly the area between the two anchors.
  rt.sizeDelta = Vec2(0.f);
  auto& stick = o.AddComponent<VirtualJoystick>();
  stick.restPosition = rest;
  return stick;
}

void BuildAlerts(Builder& b) {
  GameObject& alerts = Fill(b.s, *b.canvas, "Alerts");
  // Messages raised together stand one under another, none over the text of the one before.
  constexpr Vec2 kSize(900.f, 130.f);
  constexpr float kPitch = kSize.y + 12.f;
  FillPool(b, Objects_Type::Alert, [&](int n) -> GameObject& {
    // Rows repeat every three alerts: numbers 0, 1 and 2 sit at 0, -142 and -284, and number 3 is
    // back on the top row.
    GameObject& o = Panel(b.s, alerts, "Alert" + std::to_string(n),
                          Box{Vec2(0.5f, 0.62f), Vec2(0.f, -kPitch * float(n % 3)), kSize},
                          Color(0.f, 0.f, 0.f, 0.8f), 55.f);
    o.GetComponent<Image>()->raycastTarget = false;
    auto& alert = o.AddComponent<Alert>();
    alert.Show_Time = b.c.interface.alert_show_time;
    alert.Hold_Time = b.c.interface.alert_hold_time;
    // The longest messages take two lines.
    alert.txt = &Label(b.s, o, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(860.f, 120.f)}, "", 42.f);
    alert.txt->lines = 2;
    return o;
  });
}

void BuildExitPanel(Builder& b) {
  GameObject& o = Fill(b.s, *b.canvas, "ExitPanel");
  o.AddComponent<Image>().color = palette::kBackdrop;
  GameObject& frame =
      Panel(b.s, o, "Frame", Box{Vec2(0.5f), Vec2(0.f), Vec2(820.f, 520.f)}, palette::kPanel, 36.f);
  frame.AddComponent<BounceStart>();
  ScrollingPattern(b.s, frame, Vec2(820.f, 520.f), 36.f);
  Label(b.s, frame, "Question", Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(760.f, 120.f)},
        "게임을 종료할까요?", 58.f);
  UI_manager* ui = b.g.ui_m;
  MakeButton(b.s, frame, "Quit", Box{Vec2(0.5f, 0.f), Vec2(-190.f, 120.f), Vec2(320.f, 130.f)},
             palette::kButtonRed, "종료", 52.f, [ui] { ui->GameExit(); });
  // The handler runs long after this function has returned, so it carries a copied pointer.
  GameObject* panel = &o;
  MakeButton(b.s, frame, "Cancel", Box{Vec2(0.5f, 0.f), Vec2(190.f, 120.f), Vec2(320.f, 130.f)},
             palette::kButtonGrey, "취소", 52.f, [panel] { panel->SetActive(false); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
  o.SetActive(false);
  ui->Exit_Panel = &o;
}

void BuildScreens(Builder& b) {
  UI_manager& ui = *b.g.ui_m;
  for (const ModeKind& row : kModes) {
    const GameMode mode = row.mode;
    const int m = int(mode);
    GameObject& screen = Fill(b.s, *b.canvas, row.name);
    screen.SetActive(false);
    b.screens[size_t(m)] = &screen;
    UIElement element{row.name, mode, &screen, {}};
    for (const popup::Kind& kind : row.popups) {
      UI_manager* uip = &ui;
      const int i = kind.index;
      GameObject* panel = nullptr;
      // Popup returns the inner frame and writes the popup's outer object to panel, which is what
      // gets registered. The close handler copies mode and index because both are gone after the
      // loop.
      GameObject& frame = Popup(
          b.s, screen, kind.object, kind.title, Vec2(kind.width, kind.height),
          [uip, mode, i] { uip->ClosePopup(mode, i); }, &panel);
      // Entries are appended in table order while b.popups is looked up by index, so row.popups
      // has to list its kinds by index from 0 without gaps.
      element.popups.push_back(PopupElement{kind.object, kind.dont_escape, panel, {}});
      b.popups[size_t(m)].push_back(panel);
      b.popup_frames[size_t(m)].push_back(&frame);
    }
    ui.uiElements.push_back(std::move(element));
  }
}

}  // namespace

// The player must already be registered and Polling_List already sized, so BuildWorld and
// BuildPools have to run before this: the sticks are stored on the player and BuildAlerts indexes
// the list.
void BuildInterface(Builder& b) {
  b.canvas = &b.s.CreateObject("UI");
  Canvas& canvas = b.canvas->AddComponent<Canvas>();
  b.canvas->AddComponent<ScreenSizeWatcher>().canvasScaler = &canvas;
  b.controls = &Fill(b.s, *b.canvas, "Controls");
  // Each stick takes a lower quarter of the screen; a press there places the stick.
  b.g.player->Left_Joystick =
      &Stick(b, "LeftStick", Vec2(0.f, 0.f), Vec2(0.5f, 0.45f), Vec2(0.f, -120.f));
  b.g.player->Right_Joystick =
      &Stick(b, "RightStick", Vec2(0.5f, 0.f), Vec2(1.f, 0.45f), Vec2(0.f, -120.f));
  BuildScreens(b);
  BuildMineHud(b);
  BuildMinePopups(b);
  BuildUpgradeHud(b);
  BuildProgressionPopups(b);
  BuildDroneInterface(b);
  BuildLoginInterface(b);
  BuildRebirthAnimation(b);
  BuildAlerts(b);
  BuildExitPanel(b);
}

}  // namespace scene_build
