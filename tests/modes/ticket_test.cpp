// Ticket counters: one ticket regained per interval of play below the maximum, with its count and
// countdown texts; a full counter (or one above the maximum) rests; a refill through the panel
// fills the counter that opened it.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/script_manager.h"
#include "headless/game_commands.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "platform/scene.h"

namespace {

class TicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& o = scene.CreateObject("Ticket");
    count = &scene.CreateObject("Count", &o).AddComponent<TextLabel>();
    countdown = &scene.CreateObject("Countdown", &o).AddComponent<TextLabel>();
    ticket = &o.AddComponent<Ticket>();
    ticket->Ticket_max = 5;
    ticket->Ticket_cool_max = 600.f;
    ticket->Ticket_txt = count;
    ticket->Cool_txt = countdown;
    scene.FinishBuild();
  }
  // One frame of exactly one fixed step.
  void Step() { scene.Frame(Time::kFixedDeltaTime); }

  Scene scene;
  Ticket* ticket = nullptr;
  TextLabel* count = nullptr;
  TextLabel* countdown = nullptr;
};

TEST_F(TicketTest, RegainsOneTicketPerIntervalOfPlay) {
  ticket->Ticket_now = 3;
  Step();
  EXPECT_EQ(count->text, "3 / 5");
  EXPECT_EQ(countdown->text, "9 : 59");
  int steps = 1;
  while (ticket->Ticket_now == 3 && steps < 40000) {
    Step();
    steps++;
  }
  EXPECT_NEAR(steps, 30000, 5);  // 600 s of 0.02 s steps
  EXPECT_EQ(ticket->Ticket_now, 4);
  EXPECT_EQ(count->text, "4 / 5");
  EXPECT_EQ(countdown->text, "10 : 00");  // the step that regains it shows the whole interval
  EXPECT_EQ(ticket->Ticket_cool_now, 0.f);
  Step();
  EXPECT_EQ(countdown->text, "9 : 59");
  EXPECT_EQ(ticket->Ticket_now, 4);
}

TEST_F(TicketTest, FullOrOverfullCounterRests) {
  for (int held : {5, 7}) {  // 7: only a loaded save can hold more than the maximum
    SCOPED_TRACE(held);
    ticket->First_reload(held);
    ticket->Ticket_cool_now = 12.f;
    countdown->SetText("3 : 20");
    for (int i = 0; i < 100; i++) Step();
    EXPECT_EQ(ticket->Ticket_now, held);
    EXPECT_EQ(ticket->Ticket_cool_now, 12.f);
    EXPECT_EQ(countdown->text, "3 : 20");
    EXPECT_EQ(count->text, std::to_string(held) + " / 5");
  }
}

TEST_F(TicketTest, RefillFillsAndEmptiesTheCountdown) {
  ticket->First_reload(0);
  for (int i = 0; i < 50; i++) Step();
  ASSERT_FALSE(countdown->text.empty());
  ticket->Ticket_Full();
  EXPECT_EQ(ticket->Ticket_now, 5);
  EXPECT_EQ(ticket->Ticket_cool_now, 0.f);
  EXPECT_EQ(count->text, "5 / 5");
  EXPECT_EQ(countdown->text, "");
}

// In the real scene: the refill panel shows the count of the counter that opened it last, and its
// refill applies to that counter, a frame after the panel's button, and says so.
TEST(TicketRefillTest, PanelRefillsTheCounterThatOpenedIt) {
  test_support::TempDir dir;
  auto s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  Ticket* inf = s->game().registry.inf_m->ticket;
  Ticket* boss = s->game().registry.monster_m->ticket;
  inf->First_reload(0);
  boss->First_reload(1);
  const TextLabel& panel_count =
      *s->game().scene.Find("UI/Mine/TicketPanel/Frame/Count")->GetComponent<TextLabel>();
  inf->Ticket_Ad_PanelOpen();
  EXPECT_EQ(panel_count.text, "0 / " + std::to_string(inf->Ticket_max));
  boss->Ticket_Ad_PanelOpen();
  EXPECT_EQ(s->game().registry.ticket_m->ViewTicket, boss);
  EXPECT_EQ(panel_count.text, "1 / " + std::to_string(boss->Ticket_max));
  s->game().registry.ticket_m->Ad_View();
  headless::RunSeconds(s->game(), 0.1);
  EXPECT_EQ(boss->Ticket_now, boss->Ticket_max);
  EXPECT_EQ(inf->Ticket_now, 0);
  EXPECT_EQ(test_support::ShownAlerts(s->game()),
            std::vector<std::string>{"티켓이 모두 충전되었습니다."});
}

}  // namespace
