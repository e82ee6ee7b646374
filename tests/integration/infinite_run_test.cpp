// An Infinite run end to end in the real scene, driven through the console as a player plays it:
// the entry button, a strong gunner with drones mining down the corridor, two columns cleared,
// walking away and back to find them empty, the end on time, the bonus paying exactly the end
// panel's figures, the way back to the mine, and the best score kept across a restart.
#include <gtest/gtest.h>

#include <string>

#include "../headless/test_session.h"
#include "combat/drone.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "mining_game.h"
#include "modes/infinite_grid.h"
#include "modes/infinite_manager.h"
#include "progression/upgrade_manager.h"

namespace {

class InfiniteRunTest : public mining_test::MineGame {
 protected:
  Infinite_manager& inf() { return *game().registry.inf_m; }
  Gamemanager& gm() { return *game().registry.gamemanager; }

  std::string Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(session(), script);
    EXPECT_EQ(r.failures, 0) << r.err;
    return r.out;
  }

  // Plays half seconds until `done` holds, for at most `seconds`.
  template <class F>
  bool PlayUntil(F&& done, float seconds) {
    for (float t = 0.f; t < seconds; t += 0.5f) {
      if (done()) return true;
      Console("run 0.5\n");
    }
    return done();
  }

  int Standing(int column) {
    for (const Infinite_Grid* c : inf().Spawned_Grid) {
      if (c->Grid_Num != column) continue;
      int n = 0;
      for (const Infinite_Ore* o : c->Ores) n += o->gameObject()->activeSelf();
      return n;
    }
    return -1;
  }

  bool Cleared(int column) {
    for (int g : inf().DontSpawn_Grid) {
      if (g == column) return true;
    }
    return false;
  }

  // Three drones in the slots and a gunner whose shots break any early ore.
  void MakeStrong() {
    Drone_manager& d = *game().registry.drone_m;
    const Item_inform kinds[] = {
        {Drone_type::Normal, 2, 0}, {Drone_type::Cannon, 2, 0}, {Drone_type::Laser, 2, 0}};
    for (int k = 0; k < 3; k++) {
      d.Selected_Item[size_t(k)] = kinds[k];
      d.Slot_Unlock[size_t(k)] = true;
    }
    game().registry.upgrade_m->Upgrade_list[0].Lv = 200;
    game().registry.upgrade_m->Upgrade_list[1].Lv = Upgrade_manager::kSpeedTableSize - 1;
    player().Balance_reload();
  }

  int DroneAttacks() {
    int n = 0;
    for (const Drone* d : game().registry.drone_m->drone_list)
      n += d->shotsFired() + d->beamsFired();
    return n;
  }
};

TEST_F(InfiniteRunTest, ClearsWalksAwayAndBackEndsOnTimeAndPaysThePanel) {
  MakeStrong();
  const int dia_before = gm().Dia;
  gm().Gold = BigNumber(1e6);  // a total held at 17 digits, so that no coin of the run is dropped
  const BigNumber gold_before = gm().Gold;
  Console(
      "click UI/Mine/Hud/Challenges/Infinite\n"
      "stick right 0 1\n"
      "stick left 0 1\n");
  ASSERT_EQ(Console("get mode\n"), "mode = Infinite\n");
  // The drones fight beside the gunner while the ores are within their reach.
  Console("run 2\n");
  EXPECT_GT(DroneAttacks(), 0);
  player().Boom_range = 13.f;  // from now on a blast reaches across the corridor

  // Down the corridor until columns 1 and 2 are behind the window.
  ASSERT_TRUE(PlayUntil([&] { return inf().Origin_PlayerGrid >= 7; }, 40.f))
      << Console("get player_pos\nget inf_columns\n");
  EXPECT_TRUE(Cleared(1) && Cleared(2)) << Console("get inf_cleared\n");
  EXPECT_EQ(Standing(1), -1);
  EXPECT_EQ(Standing(2), -1);

  // Back again: the cleared columns return empty; column 0, where the first shots only cut a
  // lane, returns whole.
  Console("stick left 0 -1\n");
  ASSERT_TRUE(PlayUntil([&] { return inf().Origin_PlayerGrid <= 3; }, 30.f));
  EXPECT_FALSE(Cleared(0));
  EXPECT_EQ(Standing(0), game().content.infinite.ores());
  EXPECT_EQ(Standing(1), 0);
  EXPECT_EQ(Standing(2), 0);
  EXPECT_NE(Console("get inf_columns\n").find("column 2 kind - ores 0"), std::string::npos);
  EXPECT_EQ(Console("get ore 20.1 1.1\n"), "ore 20.1 1.1 = none\n");
  EXPECT_EQ(Console("get ore 7.9 -1.9\n").rfind("ore 7.9 -1.9 = kind 0 ", 0), 0u);

  // The clock runs out.
  Console("stick left 0 0\nstick right 0 0\n");
  ASSERT_TRUE(PlayUntil([&] { return !gm().is_gaming; }, inf().TimeLimit_max));
  EXPECT_EQ(Console("get mode\n"), "mode = Infinite\n");
  EXPECT_EQ(Console("text UI/Infinite/Hud/Top/Time/Text\n"), "0 : 00\n");
  const BigNumber run_gold = inf().AccumGold;
  const int score = inf().Score_now;
  EXPECT_GT(score, 2 * Infinite_Grid::kClearedAfter);
  // Every coin of the run came from its ores, and the panel says how much.
  EXPECT_EQ(gm().Gold, gold_before + run_gold);
  const std::string panel = "UI/Infinite/ResultPopup/Frame/";
  EXPECT_EQ(Console("text " + panel + "Score/Value\n"), std::to_string(score) + "\n");
  EXPECT_EQ(Console("text " + panel + "Gold/Value\n"),
            Gamemanager::BigNumber_change(run_gold) + "\n");
  const int dia = Infinite_manager::Dia_return(score, 0);
  EXPECT_EQ(Console("text " + panel + "Dia/Value\n"), std::to_string(dia) + "\n");
  EXPECT_EQ(gm().Dia, dia_before) << "dia comes only with the bonus";

  // The bonus pays what its button says.
  const std::string bonus_gold = Console("text " + panel + "Bonus/BonusGold\n");
  const std::string bonus_dia = Console("text " + panel + "Bonus/BonusDia\n");
  const BigNumber gold_at_end = gm().Gold;
  Console("click " + panel + "Bonus\nrun 0.1\n");
  EXPECT_EQ(gm().Gold, gold_at_end + run_gold * BigNumber(3));
  EXPECT_EQ(Gamemanager::BigNumber_change(gm().Gold - gold_at_end) + "\n", bonus_gold);
  EXPECT_EQ(std::to_string(gm().Dia - dia_before) + "\n", bonus_dia);
  EXPECT_EQ(Console("active " + panel + "Bonus\n"), "false\n");

  // Home to the mine last played.
  Console("click " + panel + "Leave\n");
  EXPECT_EQ(Console("get mode\nget stage\nget is_gaming\n"),
            "mode = Mine\nstage = 0\nis_gaming = true\n");
  EXPECT_EQ(Console("get inf_columns\n"), "inf_columns = 0\n");

  // The best score is saved.
  Console("save\n");
  RestartSession();
  EXPECT_EQ(Console("get inf_best\n"), "inf_best = " + std::to_string(score) + "\n");
}

}  // namespace
