// The rewards as a player meets them on the Mine screen, driven through the console: the buff
// button and its popup, the timed bonus offer and its claim button, and the ticket refill panel
// with the count it shows, the grant a frame later and the count kept over a restart.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "../integration/mining_game.h"
#include "core/script_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "rewards/reward_manager.h"
#include "ui/popups.h"

namespace {

using test_support::N;
using test_support::ShownAlerts;

const std::string kColumn = "UI/Mine/Hud/Challenges/";
const std::string kTicketPanel = "UI/Mine/TicketPanel";

// The console's answer to one `get`, without the name.
std::string Get(Session& s, const std::string& name) {
  test_support::RunResult r = test_support::Run(s, "get " + name + "\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  std::string prefix = name + " = ";
  EXPECT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
  return r.out.substr(prefix.size(), r.out.size() - prefix.size() - 1);
}

class RewardScreenTest : public test_support::GameTest {
 protected:
  void Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(*session, script);
    ASSERT_EQ(r.failures, 0) << r.err;
  }
  std::string Value(const std::string& name) { return Get(*session, name); }
  bool Shown(const std::string& path) {
    GameObject* o = g->scene.Find(path);
    EXPECT_TRUE(o) << path;
    return o && o->activeInHierarchy();
  }
  std::string Text(const std::string& path) {
    GameObject* o = g->scene.Find(path);
    EXPECT_TRUE(o) << path;
    const TextLabel* t = o ? o->GetComponent<TextLabel>() : nullptr;
    return t ? t->text : std::string("(no label)");
  }
  Reward_manager& reward() { return *g->registry.reward_m; }
};

TEST_F(RewardScreenTest, BuffButtonOpensItsOwnPopupSayingBothBuffsAreAlwaysOn) {
  EXPECT_EQ(Value("buffs"), "gold x3 on, power x3 on");
  EXPECT_TRUE(Shown(kColumn + "Buff/On"));
  EXPECT_EQ(reward().BuffON_obj, g->scene.Find(kColumn + "Buff/On"));

  Console("click " + kColumn + "Buff\n");
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Buffs));
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Collection));
  const std::string frame = "UI/Mine/BuffPopup/Frame/";
  EXPECT_EQ(Text(frame + "GoldBuff/Effect"), "골드 획득량 x3");
  EXPECT_EQ(Text(frame + "PowerBuff/Effect"), "공격력 x3");
  for (const char* card : {"GoldBuff", "PowerBuff"}) {
    EXPECT_TRUE(Shown(frame + card + "/Active")) << card;
    EXPECT_EQ(Text(frame + card + "/Active/Text"), "적용 중") << card;
  }
  EXPECT_TRUE(Shown(frame + "Always"));
  EXPECT_EQ(reward().BuffRemoved_obj, g->scene.Find(frame + "Always"));

  Console("click " + frame + "Close\n");
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Buffs));
  // The collection has a popup of its own: it never opens the buffs.
  Console("click UI/Mine/Hud/Menu/Collection\n");
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Collection));
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Buffs));
}

// A new game has no upgrades and no reinforcement, so an offer at power 1000 is the two-digit
// cut of (1000 x 1200)^0.678, 13,000, times the gold buff's 3.
TEST_F(RewardScreenTest, BonusAtPower1000OffersAndPays39000) {
  const float interval = reward().Bonus_Cool_max;
  ASSERT_GT(interval, 1.f);
  EXPECT_FALSE(Shown(kColumn + "Bonus"));
  EXPECT_EQ(Value("bonus_shown"), "false");
  // Not claimable before an offer stands.
  EXPECT_EQ(test_support::Run(*session, "click " + kColumn + "Bonus/Claim\n").failures, 1);

  Console("run " + std::to_string(interval - 0.5f) + "\n");
  EXPECT_EQ(Value("bonus_shown"), "false");
  gm->Power = N("1000");
  Console("run 0.6\n");
  EXPECT_EQ(Value("bonus_shown"), "true");
  EXPECT_EQ(reward().Bonus_value, N("39000"));
  // The console shows the amount as held (its digits follow the gold multiplier's) and its text.
  EXPECT_TRUE(Value("bonus").ends_with(" (" + Gamemanager::BigNumber_change(N("39000")) + ")"));
  EXPECT_EQ(Text(kColumn + "Bonus/Offer/Value"), Gamemanager::BigNumber_change(N("39000")));

  BigNumber gold = gm->Gold, accum = gm->Accum_Gold, all = gm->ALL_Accum_Gold;
  int sounds = Plays(SFX_type::Bonus);
  Console("click " + kColumn + "Bonus/Claim\n");
  // Paid at once and unchanged: no delay, no multiplier, no floating number, no reward sound.
  EXPECT_EQ(gm->Gold, gold + N("39000"));
  EXPECT_EQ(gm->Accum_Gold, accum + N("39000"));
  EXPECT_EQ(gm->ALL_Accum_Gold, all + N("39000"));
  EXPECT_EQ(Value("floating"), "0");
  EXPECT_EQ(ShownAlerts(*g),
            std::vector<std::string>{"<sprite=0>" + Gamemanager::BigNumber_change(N("39000")) +
                                     "를 획득하였습니다."});
  EXPECT_EQ(Value("bonus_shown"), "false");
  Frames(3);
  EXPECT_EQ(Plays(SFX_type::Bonus), sounds);
  EXPECT_EQ(gm->Gold, gold + N("39000"));
}

TEST_F(RewardScreenTest, UnclaimedOfferIsReplacedAndWaitsOutChallengeModes) {
  reward().Bonus_Cool_max = 2.f;
  gm->Power = N("1000");
  Console("run 2.1\n");
  ASSERT_EQ(reward().Bonus_value, N("39000"));
  gm->Power = N("100000");
  Console("run 2\n");
  // 100000 x 1200 = 1.2e8, to the power 0.678 about 300,390, cut to 300,000, tripled.
  EXPECT_EQ(reward().Bonus_value, N("900000"));
  EXPECT_EQ(Text(kColumn + "Bonus/Offer/Value"), Gamemanager::BigNumber_change(N("900000")));
  EXPECT_EQ(Value("bonus_shown"), "true");

  // The offer belongs to the Mine screen: out of sight in a challenge mode, back after it.
  float waited = reward().Bonus_Cool_now;
  Console("mode Infinite\nrun 5\n");
  EXPECT_EQ(Value("bonus_shown"), "false");
  EXPECT_FLOAT_EQ(reward().Bonus_Cool_now, waited);
  Console("mode Mine\nrun 0.1\n");
  EXPECT_EQ(Value("bonus_shown"), "true");
  EXPECT_GT(reward().Bonus_Cool_now, waited);
}

// The reward controls take their presses where they are drawn: the claim button under its glow
// and over the field, the refill panel's buttons over a popup that is open beneath it, with the
// sticks shut off under the panel.
TEST_F(RewardScreenTest, RewardControlsTakeThePressAtTheirCentre) {
  // Whether a press at the centre of the object at `path` reaches it, at a window of `screen`.
  auto takes_press = [this](const std::string& path, Vec2 screen) {
    g->scene.input().screenSize = screen;
    Frames(1);
    UiInput ui(g->scene);
    ui.SetCanvasSize(g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen));
    GameObject* o = g->scene.Find(path);
    GameObject* hit = o ? ui.HitTest(ui.RectOf(*o).center()) : nullptr;
    while (hit && hit != o) hit = hit->parent();
    return o && hit == o;
  };
  const Vec2 screens[] = {{540.f, 960.f}, {1080.f, 2400.f}, {1920.f, 1080.f}};
  reward().Bonus_Start();
  g->registry.ui_m->ShowPopup(GameMode::Mine, popup::Collection);
  g->registry.inf_m->ticket->Ticket_Ad_PanelOpen();
  for (Vec2 screen : screens) {
    for (const char* button : {"/Frame/Refill", "/Frame/Close"}) {
      EXPECT_TRUE(takes_press(kTicketPanel + button, screen)) << button << " at " << screen.x;
    }
  }
  // Under the panel alone the sticks take neither touches nor keys.
  g->registry.ui_m->ClosePopup(GameMode::Mine, popup::Collection);
  Frames(1);
  UiInput ui(g->scene);
  ui.SetCanvasSize(g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screens[2]));
  EXPECT_FALSE(ui.Reachable(*g->registry.player->Left_Joystick));
  EXPECT_FALSE(ui.Reachable(*g->registry.player->Right_Joystick));
  Console("click " + kTicketPanel + "/Frame/Close\n");
  for (Vec2 screen : screens) {
    for (const char* button : {"Buff", "Bonus/Claim"}) {
      EXPECT_TRUE(takes_press(kColumn + button, screen)) << button << " at " << screen.x;
    }
  }
}

// The refill panel of a counter, its grant a frame after its button, and the refilled count in
// the save: the restart restores the count and starts the interval from zero.
class TicketRefillGameTest : public mining_test::MineGame {
 protected:
  Ticket& infinite() { return *game().registry.inf_m->ticket; }
  void Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(session(), script);
    ASSERT_EQ(r.failures, 0) << r.err;
  }
  bool PanelShown() { return scene().Find(kTicketPanel)->activeInHierarchy(); }
  // The counter's countdown text on a label of its own, as its entry button shows it.
  void ShowCountdown() {
    infinite().Cool_txt = &scene().CreateObject("Countdown").AddComponent<TextLabel>();
  }
};

TEST_F(TicketRefillGameTest, RefillThroughTheRewardGrantIsSaved) {
  infinite().First_reload(0);
  infinite().Ticket_cool_now = 250.f;
  Console("save\n");
  RestartSession();
  ShowCountdown();
  EXPECT_EQ(Get(session(), "ticket.infinite"), "0 / " + std::to_string(infinite().Ticket_max));
  EXPECT_EQ(infinite().Ticket_cool_now, 0.f);
  infinite().Ticket_cool_max = 600.f;
  Console("run 1.5\n");
  EXPECT_EQ(Get(session(), "ticket_cool.infinite"), "\"9 : 58\"");

  infinite().Ticket_Ad_PanelOpen();  // the counter's "+" button
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(scene().Find(kTicketPanel + "/Frame/Count")->GetComponent<TextLabel>()->text,
            "0 / " + std::to_string(infinite().Ticket_max));
  auto& audio = dynamic_cast<RecordingAudio&>(scene().audio());
  int sounds = audio.playCount(game().registry.sfx->Clips[int(SFX_type::Bonus)]);
  Console("click " + kTicketPanel + "/Frame/Refill\n");
  // Granted one frame later.
  EXPECT_EQ(infinite().Ticket_now, 0);
  EXPECT_TRUE(PanelShown());
  game().Step(1.f / 60.f);
  std::string full =
      std::to_string(infinite().Ticket_max) + " / " + std::to_string(infinite().Ticket_max);
  EXPECT_EQ(Get(session(), "ticket.infinite"), full);
  EXPECT_EQ(Get(session(), "ticket_cool.infinite"), "\"\"");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(test_support::ShownAlerts(game()),
            std::vector<std::string>{"티켓이 모두 충전되었습니다."});
  EXPECT_EQ(audio.playCount(game().registry.sfx->Clips[int(SFX_type::Bonus)]), sounds + 1);

  Console("save\n");
  RestartSession();
  EXPECT_EQ(Get(session(), "ticket.infinite"), full);
}

TEST_F(TicketRefillGameTest, ClosingThePanelRefillsNothing) {
  infinite().First_reload(2);
  infinite().Ticket_Ad_PanelOpen();
  Console("click " + kTicketPanel + "/Frame/Close\nrun 0.1\n");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(infinite().Ticket_now, 2);
  EXPECT_TRUE(test_support::ShownAlerts(game()).empty());
}

TEST_F(TicketRefillGameTest, ConsoleShowsEachCounter) {
  const struct {
    const char* name;
    Ticket* (*of)(Script_manager&);
  } counters[] = {
      {"infinite", [](Script_manager& m) { return m.inf_m->ticket; }},
      {"goldbox", [](Script_manager& m) { return m.goldbox_m->ticket; }},
      {"boss", [](Script_manager& m) { return m.monster_m->ticket; }},
  };
  for (const auto& c : counters) {
    SCOPED_TRACE(c.name);
    Ticket& t = *c.of(game().registry);
    t.First_reload(3);
    t.Ticket_max = 5;
    EXPECT_EQ(Get(session(), std::string("ticket.") + c.name), "3 / 5");
    t.Cool_txt = &scene().CreateObject("Countdown").AddComponent<TextLabel>();
    t.Ticket_cool_max = 600.f;
    Steps(1);
    EXPECT_EQ(Get(session(), std::string("ticket_cool.") + c.name), "\"9 : 59\"");
    t.Cool_txt = nullptr;
    EXPECT_EQ(Get(session(), std::string("ticket_cool.") + c.name), "no countdown on screen");
  }
}

}  // namespace
