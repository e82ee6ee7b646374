// The lab plays the game a player plays: at a phone's frame, what a bot does written as console
// lines and played by the headless runner into a game of the same seed ends in the same state.
#include <gtest/gtest.h>

#include <sstream>

#include "../support/temp_dir.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "persistence/save_system.h"
#include "platform/math.h"
#include "sim/bot.h"
#include "sim/strategy.h"

namespace {

// What the two games are compared by: the whole save record, where the gunner stands and the
// frames played.
std::string State(GameScene& g) {
  std::ostringstream out;
  Vec3 at = g.registry.player->transform().position();
  out << SaveData::Capture(g.registry).ToText() << "\nat " << at.x << " " << at.z << "\nframes "
      << g.scene.time().frameCount;
  return out.str();
}

TEST(PhoneFrame, TheLabPlaysTheHeadlessRunnersGame) {
  constexpr uint64_t kSeed = 7;
  test_support::TempDir lab_dir, runner_dir;
  std::string error;
  std::unique_ptr<Session> lab =
      Session::Create(SessionOptions{.data_dir = lab_dir.path(), .seed = kSeed}, error);
  ASSERT_TRUE(lab) << error;
  std::ostringstream script;
  // In ten minutes the challenge player walks, fires, buys, rebirths and plays runs.
  sim::Bot bot(std::move(lab), *sim::FindStrategy("challenge"),
               sim::BotOptions{.transcript = &script});
  ASSERT_TRUE(bot.Play(10));
  EXPECT_GE(bot.rebirths(), 1);
  const sim::Sample& last = bot.samples().back();
  EXPECT_GE(last.infinite_runs + last.goldbox_runs + last.boss_runs, 3);

  std::unique_ptr<Session> runner =
      Session::Create(SessionOptions{.data_dir = runner_dir.path(), .seed = kSeed}, error);
  ASSERT_TRUE(runner) << error;
  std::vector<std::string> lines;
  std::istringstream split(script.str());
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  std::istringstream in(script.str());
  std::ostringstream out, errors;
  runner->RunLines(in, out, errors);
  // The bot tries buttons that are not there or not shown, in both games alike; nothing else
  // may fail.
  std::istringstream failed(errors.str());
  for (std::string e; std::getline(failed, e);) {
    size_t n = std::stoul(e.substr(e.find("line ") + 5));
    ASSERT_LE(n, lines.size()) << e;
    EXPECT_EQ(lines[n - 1].rfind("click ", 0), 0u) << e;
  }
  EXPECT_EQ(State(runner->game()), State(bot.game()));
}

}  // namespace
