// Bots that play as people do: in sessions with the game closed in between, at the boss when it
// stands, and carelessly.
#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "core/gamemanager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "sim/bot.h"
#include "sim/strategy.h"

namespace {

std::unique_ptr<sim::Bot> NewBot(const sim::Strategy& strategy, const test_support::TempDir& dir,
                                 uint64_t seed) {
  std::string error;
  SessionOptions o{.data_dir = dir.path(), .seed = seed};
  std::unique_ptr<Session> s = Session::Create(o, error);
  EXPECT_TRUE(s) << error;
  return std::make_unique<sim::Bot>(std::move(s), strategy, sim::BotOptions{.seed = seed});
}

std::unique_ptr<sim::Bot> NewBot(const char* strategy, const test_support::TempDir& dir,
                                 uint64_t seed) {
  return NewBot(*sim::FindStrategy(strategy), dir, seed);
}

// A new player in boss stage 1 for its minute: the minions ring the boss, and a bot that shot the
// nearest of them never touched it.
TEST(PlayerLike, TheBossBotShootsAtTheBoss) {
  test_support::TempDir dir;
  std::unique_ptr<sim::Bot> bot = NewBot("challenge", dir, 3);
  ASSERT_TRUE(bot->StartChallenge(GameMode::Boss));
  const Monster* boss = bot->game().registry.monster_m->Boss_monster;
  ASSERT_NE(boss, nullptr);
  ASSERT_TRUE(bot->Play(1));
  EXPECT_LT(boss->Health_now, boss->Health_max * BigNumber(0.75));
}

// A session player closes the game after each session: the game opened again has its progress
// from the save and its clocks from zero, and no figure steps back at the break.
TEST(PlayerLike, SessionsCloseTheGameAndKeepItsProgress) {
  sim::Strategy brief = *sim::FindStrategy("casual");
  brief.session_min = 2.0;
  brief.session_max = 5.0;
  test_support::TempDir dir;
  std::unique_ptr<sim::Bot> bot = NewBot(brief, dir, 4);
  ASSERT_TRUE(bot->Play(12)) << bot->error();
  EXPECT_GE(bot->sessions(), 3);
  const std::vector<sim::Sample>& s = bot->samples();
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s.back().sessions, bot->sessions());
  int breaks = 0;
  for (size_t i = 1; i < s.size(); i++) {
    SCOPED_TRACE("minute " + std::to_string(s[i].minute));
    breaks += s[i].sessions > s[i - 1].sessions;
    EXPECT_GE(s[i].all_gold, s[i - 1].all_gold);
    EXPECT_GE(s[i].boss_cleared, s[i - 1].boss_cleared);
    EXPECT_GE(s[i].earned.gold[sim::kFromOres], s[i - 1].earned.gold[sim::kFromOres]);
  }
  EXPECT_EQ(breaks, bot->sessions() - 1);
  // This game has run only since the last opening, and its tickets' clocks with it.
  GameScene& g = bot->game();
  EXPECT_LT(g.scene.time().time, bot->seconds_played() - 2 * 60.0);
  EXPECT_LE(g.registry.inf_m->ticket->Ticket_cool_now, g.scene.time().time + 1e-3);
}

// The careless player passes over offers: against the same player taking every one, on the same
// seed, the timed bonuses and the runs' triple rewards pay less.
TEST(PlayerLike, TheCarelessPlayerMissesOffers) {
  sim::Strategy attentive = *sim::FindStrategy("careless");
  attentive.miss_offers = 0.0;
  test_support::TempDir a, b;
  std::unique_ptr<sim::Bot> careless = NewBot("careless", a, 5);
  std::unique_ptr<sim::Bot> taking_all = NewBot(attentive, b, 5);
  ASSERT_TRUE(careless->Play(10));
  ASSERT_TRUE(taking_all->Play(10));
  EXPECT_LT(careless->earned().gold[sim::kFromBonuses],
            taking_all->earned().gold[sim::kFromBonuses]);
  EXPECT_LT(careless->earned().dia[sim::kFromChallenges],
            taking_all->earned().dia[sim::kFromChallenges]);
}

}  // namespace
