// The drone collection end to end in the real scene, through the console and the panels' buttons:
// draws with a fixed seed, two slots bought, a fusion, drones placed in three slots, ten seconds
// of fighting beside the player with the gold paid exactly for the broken ores and the power
// rated from both shares; then a save, a restart and the same drones back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../headless/test_session.h"
#include "combat/drone.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "drones/drone_views.h"
#include "drones/shop_manager.h"
#include "mining_game.h"
#include "progression/inforce_manager.h"

namespace {

const std::string kScreen = "UI/Mine/DronePopup/Frame/";

std::string Card(const Item_inform& kind) {
  return kScreen + "Items/Pages/Grade" + std::to_string(kind.Degree) + "/Card" +
         std::to_string(Drone_manager::Item_index(kind));
}

// Opens the inventory on the kind's card, as a player would find it.
std::string ShowKind(const Item_inform& kind) {
  return "click " + kScreen + "Inventory\nclick " + kScreen + "Items/Tabs/Tab" +
         std::to_string(kind.Degree) + "\nclick " + Card(kind) + "\n";
}

std::string Place(const Item_inform& kind, int slot) {
  return ShowKind(kind) + "click " + kScreen + "Inform/Panel/Owned/Place\nclick " + kScreen +
         "Picker/Panel/Slot" + std::to_string(slot) + "\n";
}

// What the console shows of the drones: counts of every kind, slots, locks and each combat
// drone's figures.
std::string DroneState(Session& s) {
  std::string script;
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform k = Drone_manager::Item_at(i);
    script += "get drone_count." + std::to_string(int(k.type)) + "." + std::to_string(k.Degree) +
              "." + std::to_string(k.Star) + "\n";
  }
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    std::string n = std::to_string(k);
    script += "get slot." + n + "\nget slot_unlocked." + n + "\nget drone." + n +
              ".damage\nget drone." + n + ".cool\nget drone." + n + ".boom\n";
  }
  script += "get dia\nget power\nget drone_power\nget player_power\n";
  test_support::RunResult r = test_support::Run(s, script);
  EXPECT_EQ(r.failures, 0) << r.err;
  return r.out;
}

class DroneGameTest : public mining_test::MineGame {
 protected:
  Drone_manager& drones() { return *game().registry.drone_m; }
  Gamemanager& gm() { return *game().registry.gamemanager; }

  void Console(const std::string& script) {
    test_support::RunResult r = test_support::Run(session(), script);
    ASSERT_EQ(r.failures, 0) << r.err;
  }

  // The drones' share computed from the table and the player's rating, the way a player would
  // work it out from the panels: damage a percentage of the player's power, criticals from the
  // reinforcement.
  BigNumber ExpectedDronePower() {
    const Inforce_manager& inforce = *game().registry.inforce_m;
    float cri = float(inforce.Value_return(Inforce_Type::Cri)) / 100.f;
    BigNumber cri_dmg(inforce.Value_return(Inforce_Type::CriDmg) + 100);
    BigNumber sum(0);
    for (const Item_inform& item : drones().Selected_Item) {
      if (item.type == Drone_type::Null) continue;
      BigNumber dmg =
          BigNumber(drones().DamageValue_return(item)) * gm().Player_Power / BigNumber(100);
      BigNumber expected =
          dmg * cri_dmg / BigNumber(100) * BigNumber(cri) + dmg * BigNumber(1.f - cri);
      sum += expected * BigNumber(float(drones().BoomRange_return(item))) /
             BigNumber(drones().AttackCool_return(item));
    }
    return sum;
  }
};

TEST_F(DroneGameTest, DrawFusePlaceFightThenRestart) {
  Shop_manager& shop = *session().game().registry.shop_m;
  Drone_manager& d = drones();
  const int draws = 50;
  gm().Dia = draws * shop.Draw_Price[0] + d.Slot_Price[1] + d.Slot_Price[2];

  // --- two batches of 25 Normal draws, revealed in full ---------------------------------------
  Console("click UI/Mine/Hud/Menu/Shop\n");
  for (int batch = 0; batch < 2; batch++) {
    Console(
        "click UI/Mine/ShopPopup/Frame/DrawPage/Normal/Draw25\n"
        "run 2.1\n"
        "click UI/Mine/ShopPopup/Frame/Result/Confirm\n");
  }
  std::map<int, int> owned;  // by card index
  int total = 0;
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    Item_inform k = Drone_manager::Item_at(i);
    EXPECT_TRUE(k.Star == 0 || d.Drone_Gasu_return(k) == 0) << "draws give star 0 only";
    if (int n = d.Drone_Gasu_return(k)) owned[i] = n, total += n;
  }
  ASSERT_EQ(total, draws);
  EXPECT_EQ(gm().Dia, d.Slot_Price[1] + d.Slot_Price[2]);

  // --- two slots bought, five of the commonest kind fused --------------------------------------
  Console(
      "click UI/Mine/Hud/Menu/Drones\n"
      "click " +
      kScreen +
      "Slots/Slot1/Locked/Unlock\n"
      "click " +
      kScreen + "Slots/Slot2/Locked/Unlock\n");
  EXPECT_EQ(gm().Dia, 0);
  EXPECT_EQ(d.Slot_Unlock, (std::vector<bool>{true, true, true, false, false}));
  auto commonest = std::max_element(owned.begin(), owned.end(),
                                    [](auto& a, auto& b) { return a.second < b.second; });
  const Item_inform fused = Drone_manager::Item_at(commonest->first);
  const int fused_count = commonest->second;
  ASSERT_GE(fused_count, 5) << "50 draws of 3 types give some kind five times";
  Console(ShowKind(fused) + "click " + kScreen + "Inform/Panel/Fusion\n");
  const Item_inform star1{fused.type, fused.Degree, 1};
  EXPECT_EQ(d.Drone_Gasu_return(fused), fused_count - 5);
  EXPECT_EQ(d.Drone_Gasu_return(star1), 1);

  // --- the fused drone and two other kinds in three slots -------------------------------------
  std::vector<Item_inform> placed = {star1};
  for (const auto& [index, n] : owned) {
    if (index != commonest->first && placed.size() < 3)
      placed.push_back(Drone_manager::Item_at(index));
  }
  ASSERT_EQ(placed.size(), 3u);
  for (int slot = 0; slot < 3; slot++) Console(Place(placed[size_t(slot)], slot));
  for (int slot = 0; slot < 3; slot++) {
    EXPECT_EQ(d.Selected_Item[size_t(slot)], placed[size_t(slot)]) << "slot " << slot;
    EXPECT_TRUE(d.drone_list[size_t(slot)]->gameObject()->activeSelf());
  }
  EXPECT_EQ(d.Selected_Gasu_return(), 3);
  EXPECT_FALSE(d.drone_list[3]->gameObject()->activeSelf());
  Console("popup Mine 2 close\n");

  // The rating is the player's share plus the drones' share at the player's fresh rating.
  EXPECT_EQ(gm().Power, gm().Player_Power + ExpectedDronePower());
  EXPECT_GT(ExpectedDronePower(), BigNumber(0));

  // --- ten seconds of fighting toward the nearest ores ----------------------------------------
  gm().Gold = BigNumber::FromParts(0, -19);  // carried wide, so every credit counts in full
  const std::vector<int> accum_before = mine().Ore_Accum;
  const std::vector<Ore_Grid*> chunks_before = mine().Spawned_Grid;
  const Vec3 start = player().transform().position();
  Ore* nearest = NearestActiveOre(start);
  ASSERT_NE(nearest, nullptr);
  game().registry.player->Right_Joystick->SetValue(
      StickToward(nearest->transform().position() - start));
  std::set<std::string> drone_texts;
  for (int slot = 0; slot < 3; slot++) {
    drone_texts.insert(d.drone_list[size_t(slot)]->Damage_str);
    drone_texts.insert(d.drone_list[size_t(slot)]->Cri_str);
  }
  drone_texts.erase(player().Damage_str);
  drone_texts.erase(player().Cri_str);
  ASSERT_FALSE(drone_texts.empty());
  std::set<uint32_t> drone_hits_shown;  // floating numbers by their emission serial
  const int steps = int(std::lround(10.0 / Time::kFixedDeltaTime));
  for (int s = 0; s < steps; s++) {
    Steps(1);
    for (const FloatingText::Entry& e : gm().text_system->entries()) {
      if (e.live && drone_texts.count(e.text.data())) drone_hits_shown.insert(e.serial);
    }
  }
  game().registry.player->Right_Joystick->SetValue({0.f, 0.f});
  Steps(50);  // the last shots land or expire

  int attacks = 0;
  for (int slot = 0; slot < 3; slot++) {
    attacks += d.drone_list[size_t(slot)]->shotsFired() + d.drone_list[size_t(slot)]->beamsFired();
  }
  EXPECT_GT(attacks, 0);
  EXPECT_FALSE(drone_hits_shown.empty()) << "drone damage lands on ores through the area damage";

  EXPECT_EQ(mine().Spawned_Grid, chunks_before);  // the player stood still
  std::map<int, int> destroyed;
  for (Ore_Grid* c : mine().Spawned_Grid) {
    for (Ore* ore : c->Ores) destroyed[ore->Ore_num] += ore->is_Die;
  }
  BigNumber credited = BigNumber::FromParts(0, -19);
  int broken = 0;
  for (int k = 0; k < int(mine().Ore_Accum.size()); k++) {
    EXPECT_EQ(mine().Ore_Accum[size_t(k)] - accum_before[size_t(k)], destroyed[k]) << "kind " << k;
    for (int n = 0; n < destroyed[k]; n++)
      credited += gm().Gold_Buff(mine().Gold_Balance[size_t(k)]);
    broken += destroyed[k];
  }
  EXPECT_GT(broken, 0);
  EXPECT_EQ(gm().Gold, credited);

  // --- a save, a restart, the same drones -----------------------------------------------------
  const std::string before = DroneState(session());
  std::string error;
  ASSERT_TRUE(game().Save(&error)) << error;
  RestartSession();
  EXPECT_EQ(DroneState(session()), before);
  for (int slot = 0; slot < 3; slot++) {
    EXPECT_TRUE(drones().drone_list[size_t(slot)]->gameObject()->activeSelf());
  }
  const Drone_Item& card = *drones().drone_items[size_t(Drone_manager::Item_index(star1))];
  EXPECT_EQ(card.Gasu_txt->text, "0");  // the fused drone sits in slot 0
  EXPECT_EQ(gm().Power, gm().Player_Power + ExpectedDronePower());
}

}  // namespace
