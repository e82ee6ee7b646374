// The layout audit over the real game: every screen and popup a player meets (the Mine with each
// of its popups and panels, the shop and a 25-card draw, the three runs and their end panels, the
// boss stages, the start screen, the ranking, the settings, the refill panel), each at six window
// shapes and three densities, late-game figures on every counter. A label wrapped or cut, two
// reachable controls overlapping, anything off the screen or text under 3:1 contrast fails it.
// The audit reads the widget tree and its colours; nothing is drawn.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <sstream>

#include "../headless/test_session.h"
#include "app/draw/layout_audit.h"
#include "drones/drone_manager.h"
#include "drones/shop_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/level_select.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "persistence/login.h"
#include "rewards/reward_manager.h"
#include "scene/ui_kit.h"
#include "ui/account_views.h"
#include "ui/popups.h"

namespace {

// A figure on a card with one layer drawn over it: a see-through shade dims the figure and its
// card alike and is held to contrast; what a popup's backdrop (a layer that takes presses) or a
// passing message covers is out of play, though a message still reads over an earlier one.
TEST(LayoutAuditLayers, ALayerDrawnOverATextDimsItUnlessItPutsItOutOfPlay) {
  struct Case {
    const char* name;
    float shade;  // the layer's opacity
    bool catches, layer_in_message, text_in_message, fault;
  };
  const Case cases[] = {
      {"a faint shade", 0.2f, false, false, false, false},
      {"a locked card's shade", 0.6f, false, false, false, true},
      {"a popup's backdrop", 0.72f, true, false, false, false},
      {"a message over the interface", 0.8f, false, true, false, false},
      {"a message over an earlier one", 0.8f, false, true, true, true},
  };
  GlyphCache glyphs;
  ASSERT_TRUE(glyphs.Load(std::string(VS_FONT_DIR) + "/NanumGothic.ttf",
                          std::string(VS_FONT_DIR) + "/NanumGothicBold.ttf"))
      << glyphs.error();
  using ui_kit::Box;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    GameObject& root = scene.CreateObject("UI");
    root.AddComponent<Canvas>();
    GameObject& messages = ui_kit::Fill(scene, root, "Messages");
    GameObject& card =
        ui_kit::Panel(scene, c.text_in_message ? messages : root, "Card",
                      Box{Vec2(0.5f), Vec2(0.f), Vec2(300.f, 200.f)}, ui_kit::palette::kCard);
    card.GetComponent<Image>()->raycastTarget = false;
    ui_kit::Label(scene, card, "Damage", Box{Vec2(0.5f), Vec2(0.f), Vec2(200.f, 60.f)}, "590", 40.f,
                  Color(1.f, 0.6f, 0.5f, 1.f));
    GameObject& layer = ui_kit::Panel(scene, c.layer_in_message ? messages : root, "Layer",
                                      Box{Vec2(0.5f), Vec2(0.f), Vec2(400.f, 300.f)},
                                      Color(0.02f, 0.03f, 0.05f, c.shade));
    layer.GetComponent<Image>()->raycastTarget = c.catches;
    scene.FinishBuild();
    std::vector<LayoutFault> faults = AuditLayout(scene, Vec2(1080.f, 1920.f), glyphs, {&messages});
    bool contrast = std::any_of(faults.begin(), faults.end(), [](const LayoutFault& f) {
      return f.kind == LayoutFault::Contrast && f.path.ends_with("Card/Damage");
    });
    EXPECT_EQ(contrast, c.fault) << (faults.empty() ? "" : faults[0].detail);
  }
}

constexpr Vec2 kShapes[] = {{540.f, 960.f}, {360.f, 640.f},  {450.f, 1000.f},
                            {900.f, 900.f}, {1280.f, 720.f}, {1920.f, 1080.f}};
constexpr float kDensities[] = {1.f, 2.f, 3.f};

class LayoutAuditTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::string error;
    ASSERT_TRUE(glyphs.Load(std::string(VS_FONT_DIR) + "/NanumGothic.ttf",
                            std::string(VS_FONT_DIR) + "/NanumGothicBold.ttf"))
        << glyphs.error();
    // Late-game figures: the longest amounts every counter and price shows.
    gm->Gold = test_support::N("123456789012345678901234567890");
    gm->Ruby = test_support::N("98765432109876543210");
    gm->Dia = 1234567;
    Frames(2);
    alerts = g->scene.Find("UI/Alerts");
    ASSERT_TRUE(alerts);
  }

  // Audits the screen as it stands at every shape and density; a fault is reported once per
  // kind and object, with the shapes it shows at.
  void Audit(const std::string& state) {
    for (Vec2 shape : kShapes) {
      for (float density : kDensities) {
        Vec2 screen = shape * density;
        g->scene.input().screenSize = screen;
        Frames(1);
        Vec2 canvas = g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen);
        std::string at = std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y));
        for (const LayoutFault& f : AuditLayout(g->scene, canvas, glyphs, {alerts})) {
          Found& found = faults[std::string(LayoutFaultName(f.kind)) + " " + f.path];
          if (found.state.empty()) {
            found.state = state;
            found.detail = f.detail;
          }
          if (found.shapes.find(at) == std::string::npos) found.shapes += " " + at;
        }
      }
    }
    states++;
  }
  // Settles the pop-ins and reveals of what was just opened; alerts raised before are gone.
  void Settle(float seconds = 3.f) { Frames(int(seconds * 60.f)); }

  struct Found {
    std::string state, detail, shapes;
  };
  GlyphCache glyphs;
  const GameObject* alerts = nullptr;   // messages over everything for a moment, on purpose
  std::map<std::string, Found> faults;  // by kind and object
  int states = 0;
};

TEST_F(LayoutAuditTest, EveryScreenAndPopupFitsAtEveryShapeAndDensity) {
  auto& r = g->registry;
  UI_manager& ui = *r.ui_m;
  auto popup_state = [&](int index, const std::string& name, std::function<void()> fill = {}) {
    ui.MinePopup_Open(index);
    if (fill) fill();
    Settle();
    Audit(name);
    ui.ClosePopup(GameMode::Mine, index);
  };

  Audit("mine");
  // The longest offer there is: past the units, in scientific notation.
  gm->Power = test_support::N("1" + std::string(60, '0'));
  r.reward_m->Bonus_Start();
  EXPECT_GE(r.reward_m->Bonus_value_txt->text.size(), 8u) << r.reward_m->Bonus_value_txt->text;
  Settle();
  Audit("mine, the bonus offered");

  popup_state(popup::MineSelect, "mine selection");
  popup_state(popup::Weapons, "weapons");
  popup_state(popup::Inforce, "reinforcement");
  popup_state(popup::Rebirth, "rebirth");
  popup_state(popup::Collection, "ore collection");
  popup_state(popup::Settings, "settings");
  popup_state(popup::Buffs, "buffs");
  popup_state(popup::Ranking, "ranking", [&] {
    Login& login = *r.login;
    for (int i = 0; i < 50; i++) {
      login.Rank_inform_Global.Rank.push_back(i + 1);
      login.Rank_inform_Global.Nickname.push_back("User_" + std::to_string(100000 + i * 7919));
      login.Rank_inform_Global.Score.push_back(2000000000 - i * 1000);
    }
    login.Rank_Panel_Open();
  });
  r.monster_m->Max_Clear_Lv = 48;
  popup_state(popup::BossStages, "boss stages at stage 20",
              [&] { r.monster_m->level_select->Card_See(19); });

  Drone_manager& drones = *r.drone_m;
  popup_state(popup::Drones, "drone screen");
  drones.Drone_Panel_Open();
  drones.Item_Panel_Open();
  Settle();
  Audit("drone list");
  drones.ItemInform_Panel_Open(Item_inform{Drone_type::Laser, 4, 2});
  Settle();
  Audit("drone information");
  drones.Drone_Selecting();
  Settle();
  Audit("slot picker");
  drones.Select_Cancle();
  ui.ClosePopup(GameMode::Mine, popup::Drones);

  Shop_manager& shop = *r.shop_m;
  shop.DronePane_Open();
  Settle();
  Audit("shop");
  shop.Drone_Draw_Epic(25);
  Settle(3.f);
  Audit("shop, 25 drawn");
  shop.DrawDrone_Panel_Close();
  shop.Drone_Draw_Epic(1);
  Settle();
  Audit("shop, one drawn");
  shop.DrawDrone_Panel_Close();
  ui.Popup_Close();

  r.inf_m->ticket->Ticket_Ad_PanelOpen();
  Settle();
  Audit("ticket refill");
  r.ticket_m->TicketAD_Panel->SetActive(false);

  // The longest message there is, over the mine, while it reads whole.
  ui.Alert("저장하지 못했습니다. 저장 공간을 확인해 주세요.");
  ui.Alert("다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요.");
  Settle(0.5f);
  Audit("alerts");
  Settle();

  ui.Exit_Panel->SetActive(true);
  Settle();
  Audit("exit panel");
  ui.Exit_Panel->SetActive(false);

  // The questions asked before progress is replaced: the cloud load's, then the longest there is
  // (a newer save from another device, with its three choices) in the same panel.
  Login& login = *r.login;
  login.Ask_LoadCloud();
  Settle();
  Audit("cloud load question");
  auto* question = g->scene.Find("UI/Question")->GetComponent<Question_View>();
  question->Text_txt->SetText(
      "다른 기기에서 더 최근에 저장했습니다. 불러오면 이 기기의 진행이 바뀌고, 덮어쓰면 다른 "
      "기기의 진행이 사라집니다");
  for (size_t i = 0; i < 3; i++) {
    question->Choice_objs[i]->SetActive(true);
    question->Choice_objs[i]->GetComponent<RectTransform>()->anchoredPosition.x =
        question->Choice_pitch * (float(i) - 1.f);
    question->Choice_txts[i]->SetText(std::array{"불러오기", "덮어쓰기", "취소"}[i]);
  }
  Frames(1);
  Audit("the longest question");
  login.Answer(1);
  Settle();

  // The account transfer with a code received and another typed whole.
  GameObject* transfer = g->scene.Find("UI/TransferPanel");
  transfer->SetActive(true);
  for (char c : std::string("ABCDEFGHJKMN")) login.Transfer_Type(c);
  Settle();
  auto* codes = g->scene.Find("UI/TransferPanel/Frame")->GetComponent<Transfer_View>();
  codes->Code_txt->SetText("WWWW-WWWW-WWWW");
  codes->Expiry_txt->SetText(Login::TransferExpiryText(86400));
  Frames(1);
  Audit("account transfer");
  transfer->SetActive(false);

  r.inf_m->Game_Enter();
  Settle();
  Audit("infinite run");
  r.inf_m->Game_End();
  Settle();
  Audit("infinite end panel");
  r.inf_m->Bonus_Get();
  Settle();
  Audit("infinite end panel, bonus paid");
  r.inf_m->Game_Exit();

  r.goldbox_m->Game_Enter();
  Settle();
  Audit("gold box run");
  r.goldbox_m->Game_End();
  Settle();
  Audit("gold box end panel");
  r.goldbox_m->Bonus_Get();
  Settle();
  Audit("gold box end panel, bonus paid");
  r.goldbox_m->Game_Exit();

  r.monster_m->Panel_reload(19);
  r.monster_m->Game_Enter();
  Settle();
  Audit("boss run");
  r.monster_m->Game_Win();
  Settle();
  Audit("boss victory panel");
  r.monster_m->Bonus_Get();
  Settle();
  Audit("boss victory panel, bonus paid");
  r.monster_m->Game_Exit();
  r.monster_m->Game_Enter();
  r.monster_m->Game_Fail();
  Settle();
  Audit("boss defeat panel");
  r.monster_m->Game_Exit();

  ui.SetUIMode(GameMode::Login);
  for (LoginMode mode :
       {LoginMode::Loading, LoginMode::Enter, LoginMode::Error, LoginMode::Login}) {
    r.login->LoginPaenl_reload(mode);
    // The longest word the start screen has for the account, under 시작 and in the error panel.
    const char* longest =
        "서버에서 이전 계정을 찾지 못해 새 계정을 만들었습니다. 이전 계정은 이 기기에 보관합니다";
    r.login->Offline_txt->SetText(longest);
    r.login->Error_txt->SetText(longest);
    Settle(0.5f);
    Audit("start screen " + std::to_string(int(mode)));
  }

  std::ostringstream report;
  for (const auto& [what, found] : faults)
    report << "  " << what << " (" << found.state << ";" << found.shapes << "): " << found.detail
           << "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults in " << states << " states:\n"
                              << report.str();
}

}  // namespace
