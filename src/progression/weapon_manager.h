// The row of weapons bought and levelled with ruby in ladder order, the selected weapon, and the
// damage and price tables that form one continuous ladder across weapons.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Weapon_manager;

struct Weapon_array {
  int Lv = 0;  // 0 = not owned; 1..10 owned at that level
  float Attack_Cool = 1.f;
  int Boom_Range = 1;
};

class Weapon_Card : public Component {
 public:
  int num = 0;
  Image* Weapon_img = nullptr;
  Image* Panel_img = nullptr;
  TextLabel* Lv_txt = nullptr;
  TextLabel* Damage_txt = nullptr;
  TextLabel* Speed_txt = nullptr;
  TextLabel* Boom_txt = nullptr;
  TextLabel* Price_txt = nullptr;
  TextLabel* Phrase_txt = nullptr;
  GameObject* Selected_obj = nullptr;
  GameObject* Select_obj = nullptr;
  GameObject* Locked_obj = nullptr;
  GameObject* UnLocked_obj = nullptr;
  GameObject* Phrase_obj = nullptr;
  GameObject* UnPhrase_obj = nullptr;
  GameObject* Max_obj = nullptr;
  GameObject* Upgrade_obj = nullptr;
  std::array<Color, 2> colors{Color(1.f), Color(1.f)};

  void First_reload(int Weaponnum, const std::string& sprite, float Speed, int Boom);
  void Value_reload(int Lv, bool Is_Selected, bool is_PhraseAble);
  void Price_reload(int Lv, const std::string& price);
  void Price_Color_reload(int Lv, bool is_PhraseAble);
  void Weapon_upgrade();
  void Weapon_select();

 private:
  TextLabel* PriceLabel(int Lv) const { return Lv == 0 ? Phrase_txt : Price_txt; }
};

class Weapon_manager : public Component {
 public:
  static constexpr int kMaxLevel = 10;

  std::vector<Weapon_array> weapons;
  int Selected_num = 0;
  std::vector<std::string> Weapon_sprite;
  std::vector<Weapon_Card*> Weapon_cards;
  std::vector<BigNumber> Damage_Balance;
  std::vector<BigNumber> Price_Balance;

  void Awake();
  void Start();

  const BigNumber& Damage_return(int num) const {
    return Damage_Balance[size_t(kMaxLevel * num + weapons[size_t(num)].Lv)];
  }
  const BigNumber& Price_return(int num) const {
    return Price_Balance[size_t(kMaxLevel * num + weapons[size_t(num)].Lv)];
  }
  bool Is_PhraseAble(int num) const { return num == 0 || weapons[size_t(num - 1)].Lv == kMaxLevel; }
  // The first weapon below the top level (weapon 0 when every weapon is at the top).
  int Current_weapon() const;

  void Weapon_Upgrade(int num);
  void Weapon_Select(int num);
  void Panel_Open();
  void First_reload();
  void Reload_Prices();

 private:
  void Balance_reload();
  void Card_First_reload();
  void Card_Value_reload(int num);
  void Card_reload_All();

  Gamemanager* gamemanager = nullptr;
};

// Recolours the current weapon's price when ruby changes.
class Weapon_Panel : public Component {
 public:
  std::vector<Weapon_Card*> cards;
  BigNumber Cur_Ruby;

  void Start();
  void LateUpdate();
  void Reload_Prices();

 private:
  Gamemanager* gamemanager = nullptr;
  Weapon_manager* weapon_m = nullptr;
};
