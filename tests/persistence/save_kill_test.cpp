// A crash mid-save must never cost the player the save: a child process runs a tight save loop
// and is killed at a random moment, and the file it leaves is read back whole every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "../headless/test_session.h"
#include "core/gamemanager.h"

namespace {

using test_support::ReadText;
using test_support::TempDir;

// Every member that grows with `k`, and text whose length changes with it, so that a file torn
// between two writes, or mixing two of them, cannot read as a record.
SaveData Generation(int k) {
  SaveData d;
  d.My_nickname = std::string(size_t(1 + k % 97), 'n');
  d.Gold = BigNumber::FromParts(int64_t(k) * 1000003, k % 5);
  d.Accum_Gold = k;
  d.Dia = k;
  d.Ore_Accum.assign(size_t(20 + k % 13), k);
  d.Weapon_Lv.assign(12, k % 11);
  d.Upgrade_Lv = {k, k, k};
  d.Drone_s = Drone_manager::EmptyTable();
  for (Drone_Inform& t : d.Drone_s)
    for (Degree_List& g : t.degree_inform)
      for (balance_inform& c : g.Drone_inform) c.Item_Gasu = k;
  d.DroneSelected_Item.assign(5, Item_inform{});
  d.DroneSlot_Unlock.assign(5, k % 2 == 0);
  d.Inf_MaxScore = k;
  d.Inforce_lv.assign(6, k % 7);
  return d;
}

// Tells the parent through `ready` that it is saving, then saves as fast as it can.
[[noreturn]] void SaveLoop(const std::filesystem::path& data_dir, int first, int ready) {
  // The killed child before this one has released the directory's lock with its death.
  std::string error;
  std::unique_ptr<SaveSystem> saves = SaveSystem::Open(data_dir, error);
  if (!saves) _exit(1);
  // Bounded, so that a parent that failed to kill never leaves it running.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(1);
  for (int k = first; std::chrono::steady_clock::now() < until; k++) saves->Write(Generation(k));
  _exit(0);
}

TEST(SaveKillTest, KilledMidSaveLeavesAWholeRecord) {
  TempDir dir;
  // Kills fall within the first few saves of each child: 0 to 5 ms, or two saves when one
  // save takes longer (a sanitizer build).
  auto one_save = std::chrono::microseconds::max();
  {
    std::string error;
    std::unique_ptr<SaveSystem> saves = SaveSystem::Open(dir.path(), error);
    ASSERT_TRUE(saves) << error;
    for (int i = 0; i < 3; i++) {
      const auto started = std::chrono::steady_clock::now();
      ASSERT_TRUE(saves->Write(Generation(0)));
      one_save = std::min(one_save, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - started));
    }
  }
  std::mt19937 rng(20240611);
  // Saves slow down when the machine is busy (a parallel sanitizer run): a kill that found no
  // new save widens the window, so the kills keep landing at every stage of a save.
  int max_delay_us = std::max(5000, 2 * int(one_save.count()));
  int last = 0;
  int advanced = 0;  // kills after which the file had moved on
  for (int round = 0; round < 200; round++) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) SaveLoop(dir.path(), last + 1, ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    std::uniform_int_distribution<int> delay_us(0, max_delay_us);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended before it was killed";

    std::vector<std::string> problems;
    std::optional<SaveData> d =
        SaveData::FromText(ReadText(dir.save_file()), SaveData{}, &problems);
    ASSERT_TRUE(d) << "round " << round << ": not a record";
    ASSERT_TRUE(problems.empty()) << "round " << round << ": damaged " << problems.front();
    const int k = d->Dia;
    ASSERT_EQ(*d, Generation(k)) << "round " << round << ": members from different saves";
    ASSERT_GE(k, last) << "round " << round << ": an older save came back";
    if (k > last) {
      advanced++;
    } else {
      max_delay_us = std::min(max_delay_us * 3 / 2, 100000);
    }
    last = k;
  }
  // The kills must have caught the loop at work, not only before its first write.
  EXPECT_GT(advanced, 20);

  // The next start clears away what unfinished saves left and reads the last whole one.
  EXPECT_FALSE(test_support::FilesStartingWith(dir.saves(), "NoSaveFile.json.tmp").empty());
  auto game = test_support::StartGame(dir.path());
  ASSERT_TRUE(game);
  EXPECT_TRUE(test_support::ShownAlerts(game->game()).empty());
  EXPECT_EQ(game->game().registry.gamemanager->Gold, Generation(last).Gold);
  EXPECT_TRUE(test_support::FilesStartingWith(dir.saves(), "NoSaveFile.json.tmp").empty());
}

}  // namespace
