// The draw shop: batches of 1, 5 or 25 drone draws at two levels (Normal and Epic) paid with
// dia. Each draw picks a grade by the level's probabilities and a type uniformly; the drones go
// straight into the inventory and a result panel reveals them one by one.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "drones/drone_manager.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Drone_Sample;
class Draw_Result;
class Menu;

// One draw level: its label and the probability of each grade (fractions of 1, by grade).
struct Draw_Per {
  std::string Draw_Degree;
  std::vector<float> Percent;
};

class Shop_manager : public Component {
 public:
  static constexpr int kLevels = 2;  // Normal 0, Epic 1
  static constexpr int kBatches[3] = {1, 5, 25};
  static constexpr float kRevealInterval = 0.08f;
  static constexpr int kDrawTab = 0;

  std::array<Draw_Per, kLevels> Percent_inform;
  std::array<int, kLevels> Draw_Price{};
  std::vector<Drone_Sample*> DrawDrone_items;  // at least as many as the largest batch
  Draw_Result* Result_view = nullptr;          // lays the cards out for the batch
  GameObject* DrawDrone_Panel = nullptr;
  GameObject* Close_obj = nullptr;
  Menu* Shop_menu = nullptr;
  std::array<TextLabel*, 6> Price_txt{};  // Normal x1, x5, x25, then Epic x1, x5, x25

  void Awake();
  void Start();
  // The price colours also follow dia that changes elsewhere while the shop is open.
  void LateUpdate();

  void DronePane_Open();
  void Drone_Draw_Normal(int Count);
  void Drone_Draw_Epic(int Count);
  void Drone_Draw(int Count, int DrawLv);
  Item_inform Drone_Draw(int Draw_Lv);
  int Draw_DroneDegree(int Draw_Lv);
  void DroneDraw_Price_reload();
  void DrawDrone_Panel_Close();

  // The grade walk: the first grade whose running sum of probabilities reaches r; grade 0 when
  // the entries sum to less than r.
  static int Degree_walk(std::span<const float> Percent, float r);
  // Dia price of label `num` (level num / 3, batch kBatches[num % 3]).
  int Price_return(int num) const;

 private:
  void Reveal_Step();

  Gamemanager* gamemanager = nullptr;
  RoutineHandle reveal_;
  int reveal_next_ = 0;
  int reveal_count_ = 0;
  int Cur_Dia = -1;
};
