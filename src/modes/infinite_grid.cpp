/*
 * Loads pooled ore columns and passes each ore's destruction upward: Damaged wears the ore, Die
 * pays its gold and reports it, and the column counts the loss. Reload has to come before any hit,
 * since it sets the inf_m that the ores read through their column.
 */
#include "modes/infinite_grid.h"

#include <algorithm>

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "modes/infinite_manager.h"
#include "world/mine_manager.h"
#include "world/ore.h"

// --- Infinite_Ore ------------------------------------------------------------------------------

void Infinite_Ore::Damaged(const BigNumber& dmg) {
  // A shot still in flight when the time runs out must not score or pay after the end panel
  // has shown the run's figures.
  if (is_Die || !grid->inf_m->Is_Running()) return;
  if (Wear(dmg)) Die();
}

void Infinite_Ore::Die() {
  if (is_Die) return;
  Script_manager& game = Registry(*this);
  Vec3 pos = transform().position();
  BigNumber g = game.gamemanager->Gold_Buff(Gold);
  game.gamemanager->Get_PureGold(g, pos);
  grid->inf_m->Gold_Add(g);
  game.polling_m->Object_Spawn_Pos(Objects_Type::Dust_FX, pos);
  grid->Ore_Destroyed();
  is_Die = true;
  gameObject()->SetActive(false);
}

// --- Infinite_Grid -----------------------------------------------------------------------------

void Infinite_Grid::PlaceAt(int GridNum) {
  Grid_Num = GridNum;
  transform().SetLocalPosition(Vec3(kWidth * float(GridNum), 0.f, 0.f));
  if (floor) {
    // Every other column a shade darker, so that a column's extent shows on the floor.
    float shade = GridNum % 2 == 0 ? 1.f : 0.86f;
    floor->color = Color(0.6f * shade, 0.54f * shade, 0.48f * shade, 1.f);
  }
  gameObject()->SetActive(true);
}

void Infinite_Grid::Reload(int GridNum) {
  Script_manager& game = Registry(*this);
  mine_m = game.mine_m;
  inf_m = game.inf_m;
  // Columns are endless but ore kinds are not: with 30 kinds, column 45 loads kind 29, while
  // Grid_Num still records 45.
  int k = std::clamp(GridNum, 0, int(mine_m->Ore_name.size()) - 1);
  const BigNumber& health = mine_m->Health_Balance[size_t(k)];
  const BigNumber& gold = mine_m->Gold_Balance[size_t(k)];
  for (Infinite_Ore* ore : Ores) ore->Init(k, health, gold);
  Destroy_Count = 0;
  is_Destroyed = false;
  // PlaceAt comes last because it activates the column, which by then has fresh ores and counters.
  PlaceAt(GridNum);
}

void Infinite_Grid::Empty_Reload(int GridNum) {
  Script_manager& game = Registry(*this);
  mine_m = game.mine_m;
  inf_m = game.inf_m;
  for (Infinite_Ore* ore : Ores) ore->gameObject()->SetActive(false);
  PlaceAt(GridNum);
}

void Infinite_Grid::Ore_Destroyed() {
  Destroy_Count++;
  inf_m->Ore_Destroyed();
  // The flag makes the report go out once: the 128th ore sends it, and later ores of the column
  // still score without listing it again.
  if (!is_Destroyed && Destroy_Count >= kClearedAfter) {
    is_Destroyed = true;
    inf_m->OreGrid_Destroyed(Grid_Num);
  }
}
