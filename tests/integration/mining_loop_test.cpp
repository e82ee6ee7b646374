// The mining loop end to end in the real scene: mine 0 entered, the right stick held toward the
// nearest ores, shots at the cooldown's rate, ores destroyed and paid for exactly, the collection
// counted; then a walk of three chunks each way with the neighbourhood filled around the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "../support/alloc_counter.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "mining_game.h"

namespace {

class MiningLoopTest : public mining_test::MineGame {
 protected:
  // Zero carried with 20 digits: every credit then counts in full whatever the order of the
  // ores, so the totals can be compared with a plain sum of the credited amounts.
  static BigNumber WideZero() { return BigNumber::FromParts(0, -19); }

  // Every chunk in use shows the table's layout for its position, mirrored as the position
  // says, in the current mine's kinds; freshly filled chunks are whole.
  void ExpectNeighbourhood(const std::set<Ore_Grid*>& whole) {
    Vec2Int centre = Mine_manager::ChunkOf(player().transform().position());
    EXPECT_EQ(mine().Origin_PlayerGrid, centre);
    std::set<std::pair<int, int>> positions;
    for (Ore_Grid* chunk : mine().Spawned_Grid) {
      Vec2Int p = chunk->GridNum;
      positions.insert({p.x, p.y});
      int fx = ((p.x % 16) + 16) % 16, fy = ((p.y % 16) + 16) % 16;
      const Grid_Inform& layout = mine().Map_Seeds[size_t(mine().Seed_index)].Grid_informs[size_t(
          mine().grid_inform_Numfield[size_t(fx)][size_t(fy)])];
      bool x_flip = fx >= 8, y_flip = fy < 8;
      int wrong_kind = 0, missing = 0;
      for (int a = 0; a < 20; a++) {
        for (int b = 0; b < 20; b++) {
          const Ore& ore =
              *chunk->Grid_Ores[size_t(x_flip ? 19 - a : a)][size_t(y_flip ? 19 - b : b)];
          wrong_kind += ore.Ore_num != mine().Stage_num * 3 + layout.Grid_Ore_informs(a, b);
          missing += !ore.gameObject()->activeSelf();
        }
      }
      EXPECT_EQ(wrong_kind, 0) << "chunk " << p.x << "," << p.y;
      if (whole.count(chunk)) {
        EXPECT_EQ(missing, 0) << "chunk " << p.x << "," << p.y;
      }
      EXPECT_TRUE(chunk->gameObject()->activeInHierarchy());
      EXPECT_EQ(chunk->transform().position(), Vec3(10.f * float(p.x), 0.f, 10.f * float(p.y)));
    }
    std::set<std::pair<int, int>> square;
    for (int i = -2; i <= 2; i++) {
      for (int j = -2; j <= 2; j++) square.insert({centre.x + i, centre.y + j});
    }
    EXPECT_EQ(positions, square);
  }
};

TEST_F(MiningLoopTest, HoldingFireMinesAndPaysThenTheFieldFollowsTheWalk) {
  Gamemanager& gm = *game().registry.gamemanager;
  ASSERT_EQ(gm.gameMode, GameMode::Mine);
  ASSERT_TRUE(gm.is_gaming);
  ASSERT_EQ(mine().Stage_num, 0);
  ASSERT_EQ(mine().Spawned_Grid.size(), 25u);

  // The starting chunk is the player's, with a round clearing in its middle.
  const Vec3 start = player().transform().position();
  Ore_Grid* first = nullptr;
  for (Ore_Grid* c : mine().Spawned_Grid) {
    if (c->GridNum == Mine_manager::ChunkOf(start)) first = c;
  }
  ASSERT_NE(first, nullptr);
  const float r = game().content.start_clearing_radius;
  int cleared_wrong = 0;
  for (int i = 0; i < 20; i++) {
    for (int j = 0; j < 20; j++) {
      float dx = float(i) - 9.5f, dy = float(j) - 9.5f;
      cleared_wrong += first->Grid_Ores[size_t(i)][size_t(j)]->gameObject()->activeSelf() !=
                       (dx * dx + dy * dy > r * r);
    }
  }
  EXPECT_EQ(cleared_wrong, 0);

  // --- ten seconds of fire toward the nearest ores --------------------------------------------
  gm.Gold = WideZero();
  gm.Accum_Gold = WideZero();
  gm.ALL_Accum_Gold = WideZero();
  const std::vector<int> accum_before = mine().Ore_Accum;
  const std::vector<Ore_Grid*> chunks_before = mine().Spawned_Grid;
  Ore* nearest = NearestActiveOre(start);
  ASSERT_NE(nearest, nullptr);
  game().registry.player->Right_Joystick->SetValue(
      StickToward(nearest->transform().position() - start));

  const int steps = int(std::lround(10.0 / Time::kFixedDeltaTime));
  std::vector<int> shot_steps;
  for (int s = 1; s <= steps; s++) {
    int before = player().shotsFired();
    Steps(1);
    if (player().shotsFired() != before) shot_steps.push_back(s);
  }
  game().registry.player->Right_Joystick->SetValue({0.f, 0.f});
  Steps(50);  // the last bullets land or expire

  const int period = int(std::ceil(player().Max_Attack_cool / Time::kFixedDeltaTime - 1e-3f));
  ASSERT_FALSE(shot_steps.empty());
  EXPECT_LE(shot_steps.front(), period);
  for (size_t i = 1; i < shot_steps.size(); i++) {
    EXPECT_EQ(shot_steps[i] - shot_steps[i - 1], period) << "shot " << i;
  }
  EXPECT_EQ(int(shot_steps.size()), 1 + (steps - shot_steps.front()) / period);

  // The player stood still: the same chunks, so every destroyed ore is still there to count.
  EXPECT_EQ(mine().Spawned_Grid, chunks_before);
  std::map<int, int> destroyed;  // by kind: the base ore and the richer kinds the aim met
  int total = 0;
  for (Ore_Grid* c : mine().Spawned_Grid) {
    for (Ore* ore : c->Ores) {
      if (ore->is_Die) destroyed[ore->Ore_num]++, total++;
    }
  }
  EXPECT_GT(total, 0);
  BigNumber credited = WideZero();
  for (int k = 0; k < int(mine().Ore_Accum.size()); k++) {
    EXPECT_EQ(mine().Ore_Accum[size_t(k)] - accum_before[size_t(k)], destroyed[k]) << "kind " << k;
    for (int n = 0; n < destroyed[k]; n++) credited += gm.Gold_Buff(mine().Gold_Balance[size_t(k)]);
  }
  EXPECT_GT(credited, BigNumber(0));
  EXPECT_EQ(gm.Gold, credited);
  EXPECT_EQ(gm.Accum_Gold, credited);
  EXPECT_EQ(gm.ALL_Accum_Gold, credited);
  RecordProperty("ores_destroyed", total);

  // --- streaming pauses while the game does not run -------------------------------------------
  gm.is_gaming = false;
  player().transform().SetPosition(start + Vec3(30.f, 0.f, 0.f));
  Steps(2);
  EXPECT_EQ(mine().Spawned_Grid, chunks_before);
  player().transform().SetPosition(start);
  gm.is_gaming = true;

  // --- three chunks each way --------------------------------------------------------------------
  // The field blocks the body, so for the walk it is kinematic and moved a unit a step, crossing
  // one chunk boundary at a time as a walk over cleared ground would.
  player().rb->isKinematic = true;
  std::set<Ore_Grid*> whole;
  auto walk = [&](Vec3 dir, int chunks) {
    for (int c = 0; c < chunks; c++) {
      std::set<Ore_Grid*> kept(mine().Spawned_Grid.begin(), mine().Spawned_Grid.end());
      for (int u = 0; u < 10; u++) {
        player().transform().SetPosition(player().transform().position() + dir);
        Steps(1);
      }
      for (Ore_Grid* chunk : mine().Spawned_Grid) {
        if (!kept.count(chunk)) whole.insert(chunk);  // filled on this crossing
      }
      ExpectNeighbourhood(whole);
    }
  };
  walk({1.f, 0.f, 0.f}, 3);
  walk({-1.f, 0.f, 0.f}, 6);
  walk({1.f, 0.f, 0.f}, 3);
  walk({0.f, 0.f, 1.f}, 3);
  walk({0.f, 0.f, -1.f}, 6);
  walk({0.f, 0.f, 1.f}, 3);
  // Back at the start, every chunk has been refilled on the way: the clearing and the mined ores
  // are whole again.
  EXPECT_EQ(Mine_manager::ChunkOf(player().transform().position()), Mine_manager::ChunkOf(start));
  EXPECT_EQ(int(ActiveOres().size()), 25 * 400);
}

TEST_F(MiningLoopTest, SteadyMiningAndWalkingAllocateNothing) {
  // The five-second autosave builds and writes the save record; it is not part of the step.
  game().registry.gamemanager->CancelAllRoutines();
  game().registry.player->Right_Joystick->SetValue({1.f, 0.2f});
  player().rb->isKinematic = true;  // walks through the field, as above
  auto play = [&](int steps) {
    for (int i = 0; i < steps; i++) {
      // A chunk boundary every 20 steps, back and forth, so recentres come among the shots.
      float dir = (i / 200) % 2 ? -0.5f : 0.5f;
      player().transform().SetPosition(player().transform().position() + Vec3(dir, 0.f, 0.f));
      Steps(1);
    }
  };
  play(800);  // warm-up: every buffer at its working size
  StartCountingAllocations();
  play(800);
  EXPECT_EQ(StopCountingAllocations(), 0);
  EXPECT_GT(player().shotsFired(), 0);
}

TEST_F(MiningLoopTest, RepeatedRecentresBetweenFramesAllocateNothing) {
  // Mine entries and recentres can follow each other with no physics step between (a paused
  // game, a run restarted from a popup): the colliders they switch must not pile up.
  Mine_manager& m = mine();
  const Vec2Int home = m.Origin_PlayerGrid, east = home + Vec2Int{1, 0};
  for (int i = 0; i < 4; i++) m.Grid_Move(m.Origin_PlayerGrid, i % 2 ? home : east);
  StartCountingAllocations();
  for (int i = 0; i < 200; i++) m.Grid_Move(m.Origin_PlayerGrid, i % 2 ? home : east);
  EXPECT_EQ(StopCountingAllocations(), 0);
}

TEST_F(MiningLoopTest, ExampleMinuteScriptMinesGold) {
  std::ifstream file(std::string(VS_ASSET_DIR) + "/../examples/mine_minute.txt");
  ASSERT_TRUE(file) << "examples/mine_minute.txt is missing";
  std::ostringstream out, err;
  EXPECT_EQ(session().RunLines(file, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // Its first and last lines of output report the gold before and after.
  std::vector<BigNumber> reports;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("gold = ", 0) != 0) continue;
    std::string value = line.substr(7, line.find(' ', 7) - 7);
    std::optional<BigNumber> v = BigNumber::Parse(value);
    ASSERT_TRUE(v) << line;
    reports.push_back(*v);
  }
  ASSERT_GE(reports.size(), 2u) << out.str();
  EXPECT_GT(reports.back(), reports.front());
  EXPECT_GE(scene().time().time, 60.0);
}

}  // namespace
