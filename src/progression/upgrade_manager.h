// The three gold-priced upgrades (damage, attack speed, gold income): their levels, the four
// tables indexed by level, single and hold-to-repeat purchases.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Player;
class SFX_manager;
class Ingame_Upgrade;

struct Upgrade_inform {
  std::string Name;
  int Lv = 0;
  int Max_lv = 0;
  bool Upgrade_Btn_Press = false;
  float Upgrade_Btn_Press_cool = 0.5f;
};

class Upgrade_manager : public Component {
 public:
  static constexpr int kTableSize = 10001;
  static constexpr int kSpeedTableSize = 501;

  std::array<Upgrade_inform, 3> Upgrade_list;
  std::array<Ingame_Upgrade*, 3> Upgrade_ui{};
  std::vector<BigNumber> Power_balance;
  std::vector<BigNumber> Gold_balance;
  std::vector<float> Speed_balance;
  std::vector<BigNumber> Price_Balance;

  void Awake();
  void Start() { Script_reload(); }
  void Update();

  void Upgrade(int num);
  void Upgrade_Many(int num);
  int Upgrade_lv_caculate(int num) const;
  void Ingame_Upgrade_Btn_Down(int num) { Upgrade_list[num].Upgrade_Btn_Press = true; }
  void Ingame_Upgrade_Btn_Up(int num) { Upgrade_list[num].Upgrade_Btn_Press = false; }
  const BigNumber& Price_return(int num) const { return Price_Balance[Upgrade_list[num].Lv]; }
  void Reset_All();
  void First_reload() { UpgradeUI_reload(); }
  void UpgradeUI_reload();
  void Script_reload();
  void Balance_reload();

 private:
  bool BuyOne(int num);
  void RedrawCard(int num);

  Gamemanager* gamemanager = nullptr;
  Player* player = nullptr;
  SFX_manager* sfx = nullptr;
};

// One upgrade's card on the Mine HUD: level, next price and an affordability gauge.
class Ingame_Upgrade : public Component {
 public:
  int Slot_num = 0;
  TextLabel* Lv_txt = nullptr;
  TextLabel* Price_txt = nullptr;
  Color Price_color{1.f};  // of a price the player can pay
  FillBar* Fill = nullptr;
  GameObject* Upgrade_obj = nullptr;  // shown when the next level is affordable
  Gamemanager* gamemanager = nullptr;
  Upgrade_manager* upgrade_m = nullptr;

  void Reload(int Lv, const BigNumber& Price);
  void Max_reload(int Lv);
  void Price_reload(float value);
  void Click();
  void Ingame_Upgrade_Btn_Down();
  void Ingame_Upgrade_Btn_Up();
};

// Keeps the cards' gauges in step with the player's gold, on frames where it changed.
class IngameUpgrade_Panel : public Component {
 public:
  std::array<Ingame_Upgrade*, 3> Upgrade_uis{};
  BigNumber Cur_Gold;

  void Start();
  void Update();
  void Reload_Prices();

 private:
  Gamemanager* gamemanager = nullptr;
  Upgrade_manager* upgrade_m = nullptr;
};
