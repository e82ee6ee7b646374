// The popups of each mode by name: their index in the mode's popup table. The scene builder
// creates each mode's popups in this order, and the managers open and close them by these names.
#pragma once

namespace popup {

enum Mine : int {
  MineSelect = 0,
  Weapons = 1,
  Drones = 2,
  BossStages = 3,
  Inforce = 4,
  Rebirth = 5,
  Collection = 6,
  Settings = 7,
  Shop = 8,
  Ranking = 9,  // a popup of its own: it never shares the rebirth popup's panel
  Buffs = 10,   // nor the buffs the collection's
  kMineCount
};

// Infinite and GoldBox.
enum Run : int { Result = 0, kRunCount };

enum Boss : int { Defeat = 0, Victory = 1, kBossCount };

}  // namespace popup
