// Games in one process share nothing: two games played side by side on two threads each end
// exactly where the same game played alone ends, whatever the other does.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "world/mine_manager.h"

namespace {

struct Outcome {
  SaveData record;
  std::string saved;  // the game's own save file at the end
  int shots = 0;
};

// Walks and fires for a while; `extra_dia` is credited first, so a leak between games shows.
void Play(const std::filesystem::path& dir, int extra_dia, Outcome& out) {
  std::unique_ptr<Session> s = test_support::StartGame(dir, 31);
  if (!s) return;
  test_support::RunResult r = test_support::Run(
      *s, "give dia " + std::to_string(extra_dia) +
              "\nstick right 1 0.3\nstick left 0.2 1\nrun 12\nstick left -1 0\nrun 8\nsave\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  out.record = SaveData::Capture(s->game().registry);
  out.saved = test_support::ReadText(dir / "saves" / "NoSaveFile.json");
  out.shots = s->game().registry.player->shotsFired();
}

TEST(TwoGamesTest, SideBySideOnTwoThreadsEachPlaysAsIfAlone) {
  test_support::TempDir alone_dir, a_dir, b_dir;
  Outcome alone, a, b;
  Play(alone_dir.path(), 0, alone);
  ASSERT_GT(alone.shots, 0);
  ASSERT_GT(alone.record.ALL_Accum_Gold, BigNumber(0));  // ores were broken and paid

  std::thread ta([&] { Play(a_dir.path(), 500, a); });
  std::thread tb([&] { Play(b_dir.path(), 0, b); });
  ta.join();
  tb.join();

  EXPECT_EQ(b.record, alone.record);
  EXPECT_EQ(b.saved, alone.saved);
  EXPECT_EQ(b.shots, alone.shots);
  // The other game differs only by its own dia.
  SaveData a_without_dia = a.record;
  EXPECT_EQ(a_without_dia.Dia, alone.record.Dia + 500);
  a_without_dia.Dia = alone.record.Dia;
  EXPECT_EQ(a_without_dia, alone.record);
  EXPECT_EQ(SaveData::FromText(a.saved, SaveData{})->Dia, alone.record.Dia + 500);
}

}  // namespace
