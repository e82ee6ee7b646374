// Gold box mode: a timed run on an open floor of 10 x 10 cells, each packed at random with gold
// boxes of three sizes. Every hit takes one health point from a box whatever the damage; a
// destroyed box pays gold fixed at entry by the power rating. When the time runs out the end
// panel shows the run's gold and offers three times more once.
//
// GoldBox_manager runs the clock, streams the 5 x 5 window of cells around the player and owns the
// end panel; GoldBox_Grid is one pooled cell with its packing grid and its box pools by size
// (Box_inform); GoldBox is one box. ListExtensions::Shuffle is the packing's list shuffle.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "modes/timed_run.h"
#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/widgets.h"

class Bounce;
class GoldBox;

namespace ListExtensions {
// Fisher-Yates in place: while n > 1, k is drawn from 0 to n - 1, n goes down by one, and the
// elements at k and n swap.
template <class T>
void Shuffle(std::vector<T>& list, EngineRandom& rng);
}  // namespace ListExtensions

class GoldBox_manager : public TimedRun {
 public:
  static constexpr float kCellSize = 10.f;
  static constexpr int kWindow = 2;  // cells on each side of the player's

  std::array<BigNumber, 3> Gold_balance;  // by size - 1, fixed at entry
  std::array<int, 3> Gold_value{1, 4, 9};
  Transform* Spawn_trans = nullptr;
  Transform* player_trans = nullptr;
  Vec2Int Origin_PlayerGrid;
  BigNumber AccumGold;
  TextLabel* Gold_txt = nullptr;
  TextLabel* BonusGold_txt = nullptr;
  GameObject* BonusBtn_obj = nullptr;
  TextLabel* RunGold_txt = nullptr;  // the run's gold so far, on the mode's screen
  std::vector<class GoldBox_Grid*> Spawned_Grid;
  std::vector<class GoldBox_Grid*> NonSpawned_Grid;

  void Awake();
  void Start();
  void FixedUpdate();

  void Game_Enter();
  void Game_End();
  void Game_Exit();
  void Bonus_View();
  void Bonus_Get();
  static std::string FloatToTime(float value);

  // Cell streaming.
  void GenerateCubesAroundPlayer();
  void Grid_Move(Vec2Int origin, Vec2Int newPos);
  void Grid_Spawn(Vec2Int cell);
  void EmptyGrid_Spawn(Vec2Int cell);
  void Grid_Destroy();
  static Vec2Int CellOf(Vec3 world);

  // A run is under way: the clock runs and boxes take hits.
  bool Running() const;
  // A destroyed box's gold `g` (after the multipliers) joins the run's total.
  void Box_Destroyed(const BigNumber& g);

 private:
  void EndPanel_Open();
  template <bool kEmpty>
  void Place(Vec2Int cell);
};

class GoldBox_Grid : public Component {
 public:
  static constexpr int kSquares = 10;

  // The boxes of one size in a cell: placed ones, and free ones ready for placing.
  struct Box_inform {
    std::string Size;
    std::vector<GoldBox*> Spawned_list;
    std::vector<GoldBox*> NonSpawn_list;
    // The first free box, now placed; null when the pool is used up.
    GoldBox* Box_Spawn();
    void Box_Reset();
  };

  std::array<Box_inform, 3> Box_list;  // by size - 1
  Vec2Int GridNum;
  std::array<std::array<int, kSquares>, kSquares> grid{};  // [i][j]: 0 free, 1 taken
  std::vector<Vec2Int> freeSpaces;

  void Awake();
  void Grid_reload(Vec2Int cell);
  void EmptyGrid_Spawn(Vec2Int cell);

  // Packing.
  void SpawnBoxes();
  void ResetGrid();
  void SpawnBox(int size, int count);
  // A free anchor square for a box of `size`, or (-1, -1).
  Vec2Int FindValidPosition(int size);
  bool IsValidPosition(Vec2Int at, int size) const;
  void UpdateFreeSpaces(Vec2Int at, int size);

 private:
  void Load(Vec2Int cell, bool pack);
};

class GoldBox : public Component {
 public:
  static constexpr float kWornScale = 0.65f;  // a box's body at its last health point and below

  int Size = 1;
  int Health_max = 1;
  int Health_now = 1;
  BigNumber Gold_value;
  bool is_Die = false;
  Transform* SkinSize_trans = nullptr;
  Bounce* bounce = nullptr;

  void Init(Vec2Int square);
  void Damaged();

 private:
  void Die();
};

// --- template implementations --------------------------------------------------------------------

template <class T>
void ListExtensions::Shuffle(std::vector<T>& list, EngineRandom& rng) {
  int n = int(list.size());
  while (n > 1) {
    int k = rng.Range(0, n);
    n--;
    std::swap(list[size_t(k)], list[size_t(n)]);
  }
}
