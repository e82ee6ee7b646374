// The interface: one screen root per mode with its numbered popups, the sticks, the alerts and
// the exit panel.
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

struct PopupDef {
  const char* name;
  const char* title;
  Vec2 size;
  bool dont_escape = false;
};

// The popups of each mode, in the order of their names (ui/popups.h).
const std::vector<PopupDef> kMinePopups = {
    {"MinePopup", "광산 선택", {980.f, 1500.f}},
    {"WeaponPopup", "무기", {1000.f, 1560.f}},
    {"DronePopup", "드론", {1000.f, 1500.f}},
    {"BossPopup", "보스 스테이지", {980.f, 1300.f}},
    {"InforcePopup", "강화", {980.f, 1400.f}},
    {"RebirthPopup", "환생", {900.f, 1100.f}},
    {"CollectionPopup", "광물 도감", {1000.f, 1600.f}},
    {"SettingsPopup", "설정", {860.f, 900.f}},
    {"ShopPopup", "상점", {980.f, 1400.f}},
    {"RankingPopup", "랭킹", {980.f, 1500.f}},
    {"BuffPopup", "버프", {900.f, 900.f}},
};
const std::vector<PopupDef> kInfinitePopups = {
    {"ResultPopup", "무한 모드 결과", {900.f, 1000.f}, true}};
const std::vector<PopupDef> kGoldBoxPopups = {
    {"ResultPopup", "골드 박스 결과", {900.f, 1000.f}, true}};
const std::vector<PopupDef> kBossPopups = {{"DefeatPopup", "패배", {900.f, 900.f}, true},
                                           {"VictoryPopup", "승리", {900.f, 1120.f}, true}};

VirtualJoystick& Stick(Builder& b, const char* name, Vec2 anchor_min, Vec2 anchor_max, Vec2 rest) {
  GameObject& o = b.s.CreateObject(name, b.controls);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = anchor_min;
  rt.anchorMax = anchor_max;
  rt.sizeDelta = Vec2(0.f);
  auto& stick = o.AddComponent<VirtualJoystick>();
  stick.restPosition = rest;
  return stick;
}

void BuildAlerts(Builder& b) {
  GameObject& alerts = Fill(b.s, *b.canvas, "Alerts");
  Object_struct& pool = b.g.polling_m->Polling_List[size_t(Objects_Type::Alert)];
  for (int n = 0; n < b.c.pools[5]; n++) {
    GameObject& o =
        Panel(b.s, alerts, "Alert" + std::to_string(n),
              Box{Vec2(0.5f, 0.62f), Vec2(0.f, -40.f * float(n % 3)), Vec2(900.f, 110.f)},
              Color(0.f, 0.f, 0.f, 0.8f), 55.f);
    o.GetComponent<Image>()->raycastTarget = false;
    auto& alert = o.AddComponent<Alert>();
    alert.txt = &Label(b.s, o, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(860.f, 100.f)}, "", 46.f);
    o.SetActive(false);
    pool.Objects.push_back(&o);
  }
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
  GameObject* panel = &o;
  MakeButton(b.s, frame, "Cancel", Box{Vec2(0.5f, 0.f), Vec2(190.f, 120.f), Vec2(320.f, 130.f)},
             palette::kButtonGrey, "취소", 52.f, [panel] { panel->SetActive(false); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
  o.SetActive(false);
  ui->Exit_Panel = &o;
}

void BuildScreens(Builder& b) {
  static constexpr const char* kScreenNames[] = {"Mine", "Infinite", "GoldBox", "Boss", "Login"};
  const std::vector<PopupDef>* defs[] = {&kMinePopups, &kInfinitePopups, &kGoldBoxPopups,
                                         &kBossPopups, nullptr};
  UI_manager& ui = *b.g.ui_m;
  for (int m = 0; m < kGameModeCount; m++) {
    GameObject& screen = Fill(b.s, *b.canvas, kScreenNames[m]);
    screen.SetActive(false);
    b.screens[size_t(m)] = &screen;
    UIElement element{kScreenNames[m], GameMode(m), &screen, {}};
    if (defs[m]) {
      for (int i = 0; i < int(defs[m]->size()); i++) {
        const PopupDef& def = (*defs[m])[size_t(i)];
        GameMode mode = GameMode(m);
        UI_manager* uip = &ui;
        GameObject* popup = nullptr;
        GameObject& frame = Popup(
            b.s, screen, def.name, def.title, def.size,
            [uip, mode, i] { uip->ClosePopup(mode, i); }, &popup);
        element.popups.push_back(PopupElement{def.name, def.dont_escape, popup, {}});
        b.popups[size_t(m)].push_back(popup);
        b.popup_frames[size_t(m)].push_back(&frame);
      }
    }
    ui.uiElements.push_back(std::move(element));
  }
}

}  // namespace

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
