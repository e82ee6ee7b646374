// A whole gold box run in the real scene, driven as a player drives it: the entry button on the
// Mine screen, both sticks held with five drones fighting beside the player, the window of cells
// following it with every cell packed whole, the clock running out, the end panel's figures, the
// bonus taken once, and the leave button back to the mine last played. The gold paid is exactly
// that of the boxes destroyed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../headless/test_session.h"
#include "../modes/goldbox_packing.h"
#include "combat/drone.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "headless/show.h"
#include "mining_game.h"
#include "modes/goldbox_manager.h"
#include "modes/ticket.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"

namespace {

using test_support::N;

class GoldBoxRunTest : public mining_test::MineGame {
 protected:
  GoldBox_manager& m() { return *game().registry.goldbox_m; }
  Gamemanager& gm() { return *game().registry.gamemanager; }

  void Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(session(), script);
    ASSERT_EQ(r.failures, 0) << r.err;
  }
  std::string Get(const std::string& name) {
    test_support::RunResult r = test_support::Run(session(), "get " + name + "\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    return r.out;
  }

  // Five drones in the slots, two of them lasers.
  void PlaceDrones() {
    Drone_manager& d = *game().registry.drone_m;
    const Item_inform kinds[] = {{Drone_type::Normal, 4, 3},
                                 {Drone_type::Laser, 4, 3},
                                 {Drone_type::Cannon, 3, 2},
                                 {Drone_type::Laser, 2, 1},
                                 {Drone_type::Normal, 1, 0}};
    for (int k = 0; k < Drone_manager::kSlots; k++) {
      d.Selected_Item[size_t(k)] = kinds[k];
      d.Slot_Unlock[size_t(k)] = true;
    }
    player().Balance_reload();
  }

  // Every cell in play packed whole, but the start cell, which stays empty while it is in play.
  void ExpectWindowPacked(Vec2Int start) {
    ASSERT_EQ(m().Spawned_Grid.size(), 25u);
    std::set<std::pair<int, int>> cells;
    for (GoldBox_Grid* c : m().Spawned_Grid) {
      cells.insert({c->GridNum.x, c->GridNum.y});
      Vec2Int d = c->GridNum - m().Origin_PlayerGrid;
      ASSERT_LE(std::max(std::abs(d.x), std::abs(d.y)), 2);
      goldbox_test::Packing p = goldbox_test::PackingOf(*c);
      ASSERT_FALSE(p.overlap);
      ASSERT_FALSE(p.outside);
      // Boxes destroyed since the cell was packed leave squares open.
      int destroyed_squares = 0;
      for (const auto& pool : c->Box_list) {
        for (const GoldBox* b : pool.Spawned_list)
          destroyed_squares += b->is_Die * b->Size * b->Size;
      }
      if (c->GridNum == start && !packed_start_) {
        EXPECT_EQ(p.covered + destroyed_squares, 0);
      } else {
        EXPECT_EQ(p.covered + destroyed_squares, 100) << c->GridNum.x << " " << c->GridNum.y;
        EXPECT_LE(p.count[2], 2);
      }
    }
    EXPECT_EQ(cells.size(), 25u);  // no cell twice
  }

  // Boxes seen destroyed, by size; a box counts again once its cell has packed it anew.
  void CountDeaths() {
    for (GoldBox_Grid* c : m().Spawned_Grid) {
      for (const auto& pool : c->Box_list) {
        for (GoldBox* b : pool.Spawned_list) {
          bool known = dead_.count(b) > 0;
          if (b->is_Die && !known) {
            dead_.insert(b);
            destroyed_[b->Size]++;
          } else if (!b->is_Die && known) {
            dead_.erase(b);
          }
        }
      }
    }
  }

  std::set<GoldBox*> dead_;
  std::map<int, int> destroyed_;
  bool packed_start_ = false;
};

TEST_F(GoldBoxRunTest, ARunPaysExactlyTheBoxesDestroyedAndReturnsToTheMine) {
  // The mine last played is the second one.
  mine().Game_Enter(1);
  PlaceDrones();
  // A power of 1 makes the gold of a box a whole number (5 times its weight), so the sum
  // cannot depend on the order in which one step's boxes are paid.
  gm().Power = N("1");
  const BigNumber gold_before = gm().Gold;
  const int tickets = m().ticket->Ticket_now;
  EXPECT_EQ(test_support::Run(session(), "text UI/Mine/Hud/Challenges/GoldBox/Ticket/Count\n").out,
            std::to_string(tickets) + " / " + std::to_string(m().ticket->Ticket_max) + "\n");
  Console("click UI/Mine/Hud/Challenges/GoldBox\n");
  EXPECT_EQ(Get("mode"), "mode = GoldBox\n");
  EXPECT_EQ(Get("goldbox.cells"), "goldbox.cells = 25\n");
  EXPECT_EQ(m().ticket->Ticket_now, tickets);
  const Vec2Int start = m().Origin_PlayerGrid;
  ExpectWindowPacked(start);

  Console("stick right 0 1\nstick left 0.25 0.6\n");
  const int steps = int(m().TimeLimit_max / Time::kFixedDeltaTime) + 5;
  int moves = 0;
  for (int i = 0; i < steps && gm().is_gaming; i++) {
    Vec2Int before = m().Origin_PlayerGrid;
    Steps(1);
    CountDeaths();
    if (m().Origin_PlayerGrid != before) {
      moves++;
      if (std::abs(m().Origin_PlayerGrid.x - start.x) > 2 ||
          std::abs(m().Origin_PlayerGrid.y - start.y) > 2)
        packed_start_ = true;
      ExpectWindowPacked(start);
    }
  }
  EXPECT_FALSE(gm().is_gaming);
  EXPECT_GE(moves, 1) << "the player never left the start cell";
  EXPECT_GT(destroyed_[1] + destroyed_[2] + destroyed_[3], 20);
  int drone_attacks = 0;
  for (const Drone* d : game().registry.drone_m->drone_list)
    drone_attacks += d->shotsFired() + d->beamsFired();
  EXPECT_GT(drone_attacks, 0);

  // Weight times 5 times the gold buff's 3, per box.
  const std::array<int, 3>& weight = m().Gold_value;
  // Held at a double's 17 digits, as the game's amounts are.
  BigNumber expected(0.0);
  for (int size = 1; size <= 3; size++)
    expected += BigNumber(double(15 * weight[size_t(size - 1)] * destroyed_[size]));
  EXPECT_EQ(gm().Gold - gold_before, expected);
  EXPECT_EQ(m().AccumGold, expected);
  EXPECT_EQ(Get("goldbox.time_text"), "goldbox.time_text = \"\"\n");
  EXPECT_EQ(Get("goldbox.gold"), "goldbox.gold = " + headless::Exact(expected) + " (" +
                                     Gamemanager::BigNumber_change(expected) + ")\n");
  EXPECT_EQ(m().Gold_txt->text, Gamemanager::BigNumber_change(expected));
  EXPECT_EQ(m().BonusGold_txt->text, Gamemanager::BigNumber_change(expected * BigNumber(3)));

  // Nothing is paid after the end, even while the shots still flying land.
  Console("run 1\n");
  EXPECT_EQ(gm().Gold - gold_before, expected);

  Console(
      "click UI/GoldBox/ResultPopup/Frame/Bonus/BonusButton\n"
      "run 0.1\n");
  EXPECT_EQ(gm().Gold - gold_before, expected * BigNumber(4));
  EXPECT_EQ(Get("goldbox.bonus").substr(0, 21), "goldbox.bonus = none ");
  test_support::RunResult again =
      test_support::Run(session(), "click UI/GoldBox/ResultPopup/Frame/Bonus/BonusButton\n");
  EXPECT_EQ(again.failures, 1);  // the button is gone

  Console("click UI/GoldBox/ResultPopup/Frame/Leave\n");
  EXPECT_EQ(Get("mode"), "mode = Mine\n");
  EXPECT_EQ(Get("is_gaming"), "is_gaming = true\n");
  EXPECT_EQ(Get("stage"), "stage = 1\n");
  EXPECT_EQ(Get("goldbox.cells"), "goldbox.cells = 0\n");
  EXPECT_EQ(Get("chunks"), "chunks = 25\n");
}

}  // namespace
