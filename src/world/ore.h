// An ore block: health, a column that shrinks with it, gold paid when destroyed; and the ore
// collection cards and mine selection cards that show the per-kind and per-mine tables.
#pragma once

#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/widgets.h"

class Mine_manager;

// What the mine's ores and the Infinite corridor's share: a block of one kind with health and
// gold, whose column wears the kind's picture and shrinks with its health.
class OreBody : public Component {
 public:
  static constexpr float kFullHeight = 2.f;
  static constexpr float kEmptyHeight = 0.35f;
  static constexpr float kAtlasColumn = 0.010638f;
  // The tiling and offset that show kind `num`'s column of the ore atlas.
  static Vec4 AtlasST(int num) { return Vec4(kAtlasColumn, 1.f, float(num) * kAtlasColumn, 0.f); }

  BigNumber Health_max;
  BigNumber Health_now;
  BigNumber Gold;
  int Ore_num = 0;
  bool is_Die = false;
  Transform* Ore_trans = nullptr;
  MeshRenderer* mesh = nullptr;

  // Kind `num`, whole and shown.
  void Init(int num, const BigNumber& Health, const BigNumber& Golds);

 protected:
  // Takes the damage and shrinks the column; true when the health is gone.
  bool Wear(const BigNumber& dmg);

 private:
  void SetHeight(float h);

  // The column's height as last set. A refill mostly finds the column whole already, and then
  // leaves its transform (a cache line of another object) alone.
  float height_ = -1.f;
};

class Ore : public OreBody {
 public:
  void Damaged(const BigNumber& dmg) {
    if (Wear(dmg)) Die();
  }

 private:
  void Die();
};

class Ore_Sample : public Component {
 public:
  int Ore_num = 0;
  Image* ore_img = nullptr;
  FillBar* Fill = nullptr;
  TextLabel* OreNum_txt = nullptr;
  TextLabel* Accum_txt = nullptr;
  GameObject* Slider_obj = nullptr;
  GameObject* RewardGet_obj = nullptr;
  GameObject* Reward_obj = nullptr;
  Mine_manager* mine_m = nullptr;

  void First_reload(int n);
  void Value_Reload(int Accum, bool Is_RewardGet);
  void Touch();
};

class Mine_Card : public Component {
 public:
  int num = 0;
  std::vector<Image*> Ore_img;
  TextLabel* Name_txt = nullptr;
  TextLabel* Power_txt = nullptr;
  GameObject* Locked_obj = nullptr;
  GameObject* Unlocked_obj = nullptr;
  GameObject* Enter_obj = nullptr;
  GameObject* Entered_obj = nullptr;
  Mine_manager* mine_m = nullptr;

  void First_reload(int MineNum);
  void Value_reload();
  void Mine_Enter();
};
