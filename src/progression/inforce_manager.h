// Reinforcement: six permanent stats bought level by level with dia, each with an integer value
// table (read as a percentage by the player, the gold multiplier and the drones).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Inforce_Card;

enum class Inforce_Type : int { Power = 0, AtkSpeed = 1, Gold = 2, Cri = 3, CriDmg = 4, Speed = 5 };
inline constexpr int kInforceCount = 6;

struct Inforce_inform {
  std::string Inforce_Name;
  int Lv = 0;
  int MaxLv = 0;
  std::vector<int> Value_balance;
  std::string Value_str;  // one "{0}" placeholder for the value

  void Balance_Reload(int StartValue, int A, int B, int C);
  int Value_return() const { return Value_balance[Lv]; }
  int ValueUp_return() const { return Value_balance[Lv + 1]; }
  std::string ValueStr_return() const;
  bool is_PhraseAble() const { return Lv < MaxLv; }
};

class Inforce_manager : public Component {
 public:
  std::array<Inforce_inform, kInforceCount> inforce_list;
  std::vector<int> Price_balance;
  std::array<Inforce_Card*, kInforceCount> Cards{};

  void Awake();
  void Start();
  // Price colours follow dia however it changes (bonus, collection reward, purchase).
  void LateUpdate();

  int Value_return(Inforce_Type type) const { return inforce_list[int(type)].Value_return(); }
  std::string ValueStr_return(Inforce_Type type) const {
    return inforce_list[int(type)].ValueStr_return();
  }
  int Price_return(Inforce_Type type) const { return Price_balance[inforce_list[int(type)].Lv]; }
  std::string PriceStr_return(Inforce_Type type) const;
  int Lv_return(Inforce_Type type) const { return inforce_list[int(type)].Lv; }
  void Inforce_Upgrade(Inforce_Type type);
  void Price_reload();
  void Card_ValueReload_All();

 private:
  void Balance_reload();
  void Cards_FirstReload();
  void Card_ValueReload(int num);
  void Reload_Balance();

  Gamemanager* gamemanager = nullptr;
  int Cur_Dia = -1;
};

// One stat's card in the reinforcement popup.
class Inforce_Card : public Component {
 public:
  Inforce_Type Card_type = Inforce_Type::Power;
  TextLabel* Name_txt = nullptr;
  TextLabel* Value_txt = nullptr;
  TextLabel* Price_txt = nullptr;
  TextLabel* Lv_txt = nullptr;
  Image* Buy_img = nullptr;  // the button under the price

  void Value_reload();
  void Price_reload(bool is_PhraseAble);
  void Inforce_Upgrade();
};

// Replaces "{0}" in a composite format text with `value`.
std::string FormatPlaceholder(const std::string& format, int value);
