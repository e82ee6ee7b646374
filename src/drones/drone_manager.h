// Everything the game knows about drones outside combat: the balance table (damage, attack
// interval and blast size of every kind), the owned counts, the five slots, and the hookup that
// pushes slot contents into the combat drones beside the player.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"

class Gamemanager;
class Drone;

enum class Drone_type : int { Normal = 0, Cannon = 1, Laser = 2, Null = 3 };

struct Item_inform {
  Drone_type type = Drone_type::Null;
  int Degree = 0;
  int Star = 0;
  friend bool operator==(const Item_inform&, const Item_inform&) = default;
};

struct balance_inform {
  std::string Star;
  int Dmg_value = 0;  // percent of the player's power
  float Attack_Cool = 1.f;
  int Boom_range = 1;
  int Item_Gasu = 0;  // owned and not in a slot

  void reload(int dmg, float Cool, int BoomRange) {
    Dmg_value = dmg;
    Attack_Cool = Cool;
    Boom_range = BoomRange;
  }
  friend bool operator==(const balance_inform&, const balance_inform&) = default;
};

struct Degree_List {
  std::string Degree;
  std::array<balance_inform, 4> Drone_inform;
  friend bool operator==(const Degree_List&, const Degree_List&) = default;
};

struct Drone_Inform {
  std::string Type;
  std::array<Degree_List, 5> degree_inform;
  friend bool operator==(const Drone_Inform&, const Drone_Inform&) = default;
};

class Drone_manager : public Component {
 public:
  static constexpr int kSlots = 5;

  std::vector<Drone_Inform> Drone_s;
  std::vector<Item_inform> Selected_Item;
  std::vector<bool> Slot_Unlock;
  std::array<Drone*, kSlots> drone_list{};
  std::vector<std::string> Drone_sprites;  // type * 5 + grade
  std::vector<std::string> Degree_sprites;

  void Awake();
  void Start();

  // Fills the balance values of the table from the "Drone" text; counts are kept. Returns false
  // when a row or value is missing or malformed (those cells keep their values).
  static bool ParseTable(const std::string& text, std::vector<Drone_Inform>& table);
  // The table's fixed 3 x 5 x 4 shape with its labels and zero values.
  static std::vector<Drone_Inform> EmptyTable();

  int Drone_Gasu_return(const Item_inform& inform) const { return Cell(inform).Item_Gasu; }
  void Drone_Item_Add(const Item_inform& inform) { Cell(inform).Item_Gasu++; }
  void Drone_Item_DisCount(const Item_inform& inform) { Cell(inform).Item_Gasu--; }
  int DamageValue_return(const Item_inform& i) const { return Cell(i).Dmg_value; }
  float AttackCool_return(const Item_inform& i) const { return Cell(i).Attack_Cool; }
  int BoomRange_return(const Item_inform& i) const { return Cell(i).Boom_range; }
  BigNumber Damage_return(const Item_inform& i) const;
  const std::string& Drone_Sprite(const Item_inform& i) const {
    return Drone_sprites[size_t(int(i.type) * 5 + i.Degree)];
  }
  int Selected_Gasu_return() const;
  BigNumber Power_return() const;
  void Drone_reload();
  static std::string FormatFloat(float v);

 private:
  balance_inform& Cell(const Item_inform& i) {
    return Drone_s[size_t(i.type)].degree_inform[size_t(i.Degree)].Drone_inform[size_t(i.Star)];
  }
  const balance_inform& Cell(const Item_inform& i) const {
    return const_cast<Drone_manager*>(this)->Cell(i);
  }

  Gamemanager* gamemanager = nullptr;
};
