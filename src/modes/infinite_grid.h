// The Infinite mode's corridor pieces: a pooled column of ores (Infinite_Grid), loaded whole or,
// once cleared in the run, empty; and one ore of a column (Infinite_Ore), whose body doubles as
// its health bar and which scores and pays when destroyed.
#pragma once

#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/render.h"
#include "world/ore.h"

class Mine_manager;
class Infinite_manager;
class Infinite_Grid;

class Infinite_Ore : public OreBody {
 public:
  Infinite_Grid* grid = nullptr;

  void Damaged(const BigNumber& dmg);

 private:
  void Die();
};

class Infinite_Grid : public Component {
 public:
  static constexpr float kWidth = 8.f;       // world units along x
  static constexpr int kClearedAfter = 128;  // ores destroyed for the column to count as cleared

  std::vector<Infinite_Ore*> Ores;
  int Grid_Num = 0;
  Mine_manager* mine_m = nullptr;
  Infinite_manager* inf_m = nullptr;
  int Destroy_Count = 0;
  bool is_Destroyed = false;
  // The floor, whose tint tells neighbouring columns apart.
  MeshRenderer* floor = nullptr;

  void Reload(int GridNum);
  void Empty_Reload(int GridNum);
  void Ore_Destroyed();

 private:
  void PlaceAt(int GridNum);
};
