// The rewards' scene data in assets/content.json: each mode's ticket maximum and interval reach
// its own counter, a new game starts with full counters, and the bonus interval is the one the
// timer waits out.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/script_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "rewards/reward_manager.h"

namespace {

TEST(RewardContentTest, TicketsAndBonusIntervalReachTheirManagers) {
  std::optional<Content> content = test_support::ShippedContent();
  ASSERT_TRUE(content);
  // Each counter apart from the others, so that a counter wired to another's entry shows.
  content->tickets = {TicketKind{3, 30.f}, TicketKind{7, 45.f}, TicketKind{2, 90.f}};
  content->bonus_cool_max = 15.f;
  test_support::TempDir dir;
  std::unique_ptr<GameScene> g = test_support::BuildGame(*content, dir.path());
  g->Step(1.f / 60.f);
  const Script_manager& m = g->registry;
  const Ticket* counters[] = {m.inf_m->ticket, m.goldbox_m->ticket, m.monster_m->ticket};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(counters[i]->Ticket_max, content->tickets[i].max);
    EXPECT_EQ(counters[i]->Ticket_now, content->tickets[i].max);  // a new game starts full
    EXPECT_EQ(counters[i]->Ticket_cool_max, content->tickets[i].cool_max);
  }
  EXPECT_EQ(g->registry.reward_m->Bonus_Cool_max, 15.f);
  for (int f = 0; f < 60 * 14; f++) g->Step(1.f / 60.f);
  EXPECT_FALSE(g->registry.reward_m->Bonus_panel_obj->activeSelf());
  for (int f = 0; f < 60 * 2; f++) g->Step(1.f / 60.f);
  EXPECT_TRUE(g->registry.reward_m->Bonus_panel_obj->activeSelf());
}

}  // namespace
