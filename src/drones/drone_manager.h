// Everything the game knows about drones outside combat: the balance table (damage, attack
// interval and blast size of every kind), the owned counts, the five slots with their unlocking,
// placing and fusing, the drone screen's panels, and the hookup that pushes slot contents into
// the combat drones beside the player. Gasu = count, Degree = grade, Phrase = purchase,
// See_infrom = the kind the information panel shows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "drones/drone_kinds.h"
#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Drone;
class Drone_Item;
class Drone_Slot;
class Drone_SelectSlot;
class Drone_InformPanel;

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
  std::array<balance_inform, drone_kinds::kStarCount> Drone_inform;
  friend bool operator==(const Degree_List&, const Degree_List&) = default;
};

struct Drone_Inform {
  std::string Type;
  std::array<Degree_List, drone_kinds::kGradeCount> degree_inform;
  friend bool operator==(const Drone_Inform&, const Drone_Inform&) = default;
};

class Drone_manager : public Component {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kKinds = drone_kinds::kKindCount;
  static constexpr int kFusionCount = 5;

  std::vector<Drone_Inform> Drone_s;
  std::vector<Item_inform> Selected_Item;
  std::vector<bool> Slot_Unlock;
  std::array<Drone*, kSlots> drone_list{};
  std::vector<std::string> Drone_sprites;  // by drone_kinds::PictureIndex
  std::vector<std::string> Degree_sprites;
  std::array<Drone_Item*, kKinds> drone_items{};  // by Item_index

  // --- slots --------------------------------------------------------------------------------
  std::array<int, kSlots> Slot_Price{};
  std::array<TextLabel*, kSlots> SlotPrice_txt{};
  Item_inform See_infrom;
  bool is_Selecting = false;
  std::array<Drone_Slot*, kSlots> Selected_Slot{};
  std::array<Drone_SelectSlot*, kSlots> Select_Slot{};
  GameObject* ItemList_Panel = nullptr;
  GameObject* Inform_Panel = nullptr;
  GameObject* Selecting_Panel = nullptr;

  Drone_InformPanel* Inform_view = nullptr;  // draws the information panel (drone_views.h)

  void Awake();
  void Start();
  // Slot prices follow dia however it changes (draws, bonuses, purchases).
  void LateUpdate();

  // Fills the balance values of the table from the "Drone" text; counts are kept. Returns false
  // when a row or value is missing or malformed (those cells keep their values).
  static bool ParseTable(const std::string& text, std::vector<Drone_Inform>& table);
  // The table's fixed shape (types x grades x stars) with its labels and zero values.
  static std::vector<Drone_Inform> EmptyTable();

  // The inventory card of a kind: ordered by grade, then type, then star.
  static int Item_index(const Item_inform& i) { return drone_kinds::CardIndex(i); }
  static Item_inform Item_at(int index) { return drone_kinds::CardKind(index); }

  int Drone_Gasu_return(const Item_inform& inform) const { return Cell(inform).Item_Gasu; }
  void Drone_Item_Add(const Item_inform& inform);
  void Drone_Item_DisCount(const Item_inform& inform);
  int DamageValue_return(const Item_inform& i) const { return Cell(i).Dmg_value; }
  float AttackCool_return(const Item_inform& i) const { return Cell(i).Attack_Cool; }
  int BoomRange_return(const Item_inform& i) const { return Cell(i).Boom_range; }
  BigNumber Damage_return(const Item_inform& i) const;
  const std::string& Drone_Sprite(const Item_inform& i) const {
    return Drone_sprites[size_t(drone_kinds::PictureIndex(i.type, i.Degree))];
  }
  int Selected_Gasu_return() const;
  BigNumber Power_return() const;
  void Drone_reload();
  void Item_First_reload();
  void Item_Value_reload();
  static std::string FormatFloat(float v);

  // --- the drone screen --------------------------------------------------------------------
  void Drone_Panel_Open();
  void Item_Panel_Open();
  void Item_Panel_Close();
  void ItemInform_Panel_Open(const Item_inform& item);
  void Drone_Selecting();
  void Select_Cancle();
  void Drone_Select(int SlotNum);
  void Drone_UnSelect(int SlotNum);
  void Selected_Slot_Reload();
  void Slot_Phrase(int num);
  void Slot_Price_reload();
  void Item_Fusion();

 private:
  balance_inform& Cell(const Item_inform& i) {
    return Drone_s[size_t(i.type)].degree_inform[size_t(i.Degree)].Drone_inform[size_t(i.Star)];
  }
  const balance_inform& Cell(const Item_inform& i) const {
    return const_cast<Drone_manager*>(this)->Cell(i);
  }

  Gamemanager* gamemanager = nullptr;
  int Cur_Dia = -1;  // dia when the slot prices were last coloured
};
