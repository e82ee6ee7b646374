/*
 * Sells batches of drone draws and reveals them card by card. The two-argument Drone_Draw checks
 * the balance, takes the dia, draws the whole batch through the one-argument overload and prepares
 * the cards; Reveal_Step then turns them over on a timer. The drones are in the inventory before
 * the first card shows, so the reveal is display only. Cur_Dia records the balance the price
 * labels were last coloured for.
 */
#include "drones/shop_manager.h"

#include <algorithm>

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "drones/drone_views.h"
#include "progression/price_look.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

void Shop_manager::Awake() { Registry(*this).shop_m = this; }

void Shop_manager::Start() { gamemanager = Registry(*this).gamemanager; }

void Shop_manager::LateUpdate() {
  if (gamemanager && gamemanager->Dia != Cur_Dia) DroneDraw_Price_reload();
}

void Shop_manager::DronePane_Open() {
  UI_manager& ui = *Registry(*this).ui_m;
  ui.Popup_Close();
  ui.ShowPopup(GameMode::Mine, popup::Shop);
  DroneDraw_Price_reload();
  if (Shop_menu) Shop_menu->Menu_reload(kDrawTab);
}

void Shop_manager::Drone_Draw_Normal(int Count) {
  Drone_Draw(Count, 0);
  DroneDraw_Price_reload();
}

void Shop_manager::Drone_Draw_Epic(int Count) {
  Drone_Draw(Count, 1);
  DroneDraw_Price_reload();
}

void Shop_manager::Drone_Draw(int Count, int DrawLv) {
  if (DrawLv < 0 || DrawLv >= kLevels || Count <= 0) return;
  // In 64 bits, so that a scripted count cannot wrap the cost below the balance.
  const int64_t cost = int64_t(Count) * Draw_Price[size_t(DrawLv)];
  if (gamemanager->Dia < cost) {
    Registry(*this).ui_m->Alert("<sprite=1>가 부족합니다.");
    return;
  }
  // Dia is taken only after both checks above, so a refused batch changes neither the balance nor
  // the inventory.
  gamemanager->Lose_Dia(int(cost));
  std::vector<Item_inform> drawn;
  drawn.reserve(size_t(Count));
  for (int i = 0; i < Count; i++) drawn.push_back(Drone_Draw(DrawLv));
  // A batch of 5 fills cards 0 to 4 and switches the rest off. A batch larger than the card list
  // still grants every drone, but only as many as there are cards appear.
  for (int b = 0; b < int(DrawDrone_items.size()); b++) {
    Drone_Sample& card = *DrawDrone_items[size_t(b)];
    card.gameObject()->SetActive(b < Count);
    if (b >= Count) continue;
    card.Reload(drawn[size_t(b)]);
    card.Item_Hide();
  }
  if (Result_view) Result_view->Lay_Out(Count);
  // A reveal still running from the last batch would step the same counters and turn the new cards
  // too fast.
  CancelRoutine(reveal_);
  reveal_next_ = 0;
  reveal_count_ = std::min(Count, int(DrawDrone_items.size()));
  if (DrawDrone_Panel) DrawDrone_Panel->SetActive(true);
  if (Close_obj) Close_obj->SetActive(false);
  // The first card shows at once, then one more every interval; the close button comes one
  // interval after the last card.
  Reveal_Step();
  // For 25 cards the last turns at 24 * 0.08 = 1.92 seconds and the close button comes at 2.
  reveal_ = InvokeRepeating(kRevealInterval, kRevealInterval, [this] { Reveal_Step(); });
}

void Shop_manager::Reveal_Step() {
  if (reveal_next_ < reveal_count_) {
    DrawDrone_items[size_t(reveal_next_++)]->Item_View();
    Registry(*this).sfx->Play(SFX_type::Draw);
    return;
  }
  if (Close_obj) Close_obj->SetActive(true);
  CancelRoutine(reveal_);
}

Item_inform Shop_manager::Drone_Draw(int Draw_Lv) {
  int grade = Draw_DroneDegree(Draw_Lv);
  auto type = Drone_type(scene().random().Range(0, drone_kinds::kTypeCount));
  Item_inform item{type, grade, 0};
  Registry(*this).drone_m->Drone_Item_Add(item);
  return item;
}

int Shop_manager::Draw_DroneDegree(int Draw_Lv) {
  float r = scene().random().Value();
  return Degree_walk(Percent_inform[size_t(Draw_Lv)].Percent, r);
}

// With 0.5, 0.3, 0.2 and r = 0.6 the sums run 0.5, then 0.8, so grade 1 is returned; r = 0.5 still
// gives grade 0.
int Shop_manager::Degree_walk(std::span<const float> Percent, float r) {
  float sum = 0.f;
  for (int i = 0; i < int(Percent.size()); i++) {
    sum += Percent[size_t(i)];
    if (r <= sum) return i;
  }
  return 0;
}

// Label 4 is level 4 / 3 = 1 and batch 4 % 3 = 1, so five Epic draws.
int Shop_manager::Price_return(int num) const {
  return kBatches[num % 3] * Draw_Price[size_t(num / 3)];
}

void Shop_manager::DroneDraw_Price_reload() {
  // Stored on each refresh, which stops LateUpdate from redrawing the labels until dia changes
  // again.
  Cur_Dia = gamemanager->Dia;
  for (int i = 0; i < int(Price_txt.size()); i++) {
    if (TextLabel* t = Price_txt[size_t(i)]) {
      t->SetText("<sprite=1>" + std::to_string(Price_return(i)));
      t->color = Cur_Dia < Price_return(i) ? kPriceShort : Color(1.f);
    }
  }
}

void Shop_manager::DrawDrone_Panel_Close() {
  if (DrawDrone_Panel) DrawDrone_Panel->SetActive(false);
}
