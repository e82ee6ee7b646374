// The small views that show drones: the inventory card (one per kind), the slot on the drone
// screen, the slot inside the slot picker and the draw result card. They hold only the kind or
// slot number they stand for; every value they show is read from the drone manager when they
// reload, and every button forwards to it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "drones/drone_manager.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace drone_view {

// The bars reach full length at these values, which bound the balance table's ranges.
inline constexpr float kFullDamage = 507.f;
inline constexpr float kFullSpeedCool = 0.06f;
inline constexpr float kBoomFillPerUnit = 0.125f;

// The drone screen and the information panel never show a bar shorter than 0.05 of its length;
// the picker shows the plain ratio.
enum class BarForm { Scaled, Plain };

float DamageFill(int Dmg_value, BarForm form);
float SpeedFill(float Attack_Cool, BarForm form);
float BoomFill(int Boom_range);

std::string DamageText(int Dmg_value);     // "120%"
std::string SpeedText(float Attack_Cool);  // "0.5/s"
std::string BoomText(int Boom_range);      // "4"

// Of a set of markers, exactly the one at `index` is shown.
void ShowOne(std::span<GameObject* const> objs, int index);

struct Bars {
  FillBar* Power_Fill = nullptr;
  FillBar* Speed_Fill = nullptr;
  FillBar* Boom_Fill = nullptr;
  void Show(const Drone_manager& m, const Item_inform& item, BarForm form) const;
};

}  // namespace drone_view

// One inventory card: the kind it stands for, its picture and badge, its count, dimmed when none
// is owned.
class Drone_Item : public Component {
 public:
  static constexpr float kDimmedAlpha = 0.3f;

  Item_inform inform;
  Image* Drone_img = nullptr;
  Image* Degree_img = nullptr;
  TextLabel* Gasu_txt = nullptr;
  std::vector<GameObject*> Type_objs;
  std::vector<GameObject*> Star_objs;
  std::vector<Image*> Alpha_imgs;

  void First_reload(const Item_inform& item);
  void Value_reload();
  void Touch();
};

// What the slot views on the drone screen and in the picker share: the state layers, the
// picture, the markers, the bars and the value texts.
class Drone_SlotView : public Component {
 public:
  int SlotNum = 0;
  GameObject* Empty_obj = nullptr;
  GameObject* Locked_obj = nullptr;
  GameObject* Selected_obj = nullptr;
  Image* Drone_img = nullptr;
  Image* Degree_img = nullptr;
  std::vector<GameObject*> Star_obj;
  std::vector<GameObject*> Degree_obj;
  drone_view::Bars bars;
  TextLabel* Power_txt = nullptr;
  TextLabel* Speed_txt = nullptr;
  TextLabel* Boom_txt = nullptr;

  static std::string FormatFloat(float v) { return Drone_manager::FormatFloat(v); }

 protected:
  // Draws the layers and, when the slot holds a drone, its face; false for an empty slot.
  bool Draw(const Item_inform& inform, drone_view::BarForm form);
};

// A slot on the drone screen, with its remove, view-items and unlock buttons.
class Drone_Slot : public Drone_SlotView {
 public:
  std::vector<GameObject*> Type_objs;
  GameObject* SlotPhrase_obj = nullptr;

  void Reload(const Item_inform& inform);
  void Drone_UnSelect();
  void Drone_Item_View();
  void Slot_Phrase();
};

// A slot inside the slot picker: touching it places the kind the information panel shows.
class Drone_SelectSlot : public Drone_SlotView {
 public:
  void Reload(const Item_inform& inform);
  void Touch();
};

// The information panel of one kind: its picture, badges and markers, its figures as bars and
// texts (each figure twice: beside its bar and in the detail list), the count owned against the
// five a fusion takes, and the fusion button while a star is left to gain.
class Drone_InformPanel : public Component {
 public:
  Image* Drone_img = nullptr;
  std::vector<Image*> Degree_img;
  std::vector<GameObject*> Star_obj, Degree_obj, Explain_obj;
  drone_view::Bars bars;
  TextLabel* Power_txt = nullptr;
  TextLabel* Speed_txt = nullptr;
  TextLabel* Boom_txt = nullptr;
  TextLabel* PowerFill_txt = nullptr;
  TextLabel* SpeedFill_txt = nullptr;
  TextLabel* BoomFill_txt = nullptr;
  TextLabel* Gasu_txt = nullptr;
  TextLabel* Fusion_txt = nullptr;
  GameObject* FusionBtn_obj = nullptr;
  GameObject* Unlocked_obj = nullptr;
  GameObject* Locked_obj = nullptr;

  void Reload(const Drone_manager& m, const Item_inform& item);
};

// A draw result card: its face stays hidden until the reveal reaches it.
class Drone_Sample : public Component {
 public:
  // Grades from this one up are a lucky draw: their card lights up and sounds as it turns.
  static constexpr int kLuckyGrade = 3;
  GameObject* item_obj = nullptr;
  Image* Drone_img = nullptr;
  Image* Degree_img = nullptr;
  std::vector<GameObject*> Type_objs;
  GameObject* Lucky_obj = nullptr;  // the highlight of a lucky draw

  void Reload(const Item_inform& item);
  void Item_Hide();
  void Item_View();

 private:
  int grade_ = 0;
};

// The draw result panel's layout: a batch of one shows its one card alone, centred and large;
// a larger batch fills the grid.
class Draw_Result : public Component {
 public:
  RectTransform* First_card = nullptr;  // the card a batch of one shows
  Vec2 Single_position{0.f};            // from the panel's centre
  float Single_scale = 2.4f;

  void Lay_Out(int count);

 private:
  // The first card's place in the grid, as the scene built it (taken at the first layout).
  bool grid_known_ = false;
  Vec2 grid_anchor_{0.5f}, grid_position_{0.f}, grid_pivot_{0.5f};
};
