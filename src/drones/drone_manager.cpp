/*
 * Loads the drone balance table, keeps the stock of owned drones and the equipped slots, and runs
 * the drone screen. The parsed table supplies the numbers that Drone_reload hands to the drone
 * objects, and Power_return reads them back from those objects, so slot changes reload the drones
 * before the power rating. A drone is either in stock or in a slot: equipping takes one from its
 * kind's count and unequipping returns it. The information panel records the kind it shows, and
 * selecting and fusion then act on that kind.
 */
#include "drones/drone_manager.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "combat/drone.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "drones/drone_views.h"
#include "platform/float_text.h"
#include "platform/resources.h"
#include "progression/price_look.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace {

// Gives an empty view when the text is all whitespace. The set includes '\r', so the last column
// of a file with Windows line endings still parses.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Accepts a number only if it fills the whole trimmed text: "12" passes, "12abc" and an empty
// column do not. `out` is written only on success.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  text = Trim(text);
  T v{};
  const char* end = text.data() + text.size();
  std::from_chars_result read;
  if constexpr (std::is_floating_point_v<T>) {
    read = float_text::FromChars(text.data(), end, v);
  } else {
    read = std::from_chars(text.data(), end, v);
  }
  auto [ptr, ec] = read;
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return false;
  // "inf" and "nan" parse as floats, but an endless attack interval breaks combat, and the save
  // would write it as null and then refuse its own drone table.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return false;
  }
  out = v;
  return true;
}

}  // namespace

// Builds the full grid of types, grades and stars, so that a type, grade or star number is
// directly its index. ParseTable needs this shape because it writes into existing cells and never
// adds any.
std::vector<Drone_Inform> Drone_manager::EmptyTable() {
  std::vector<Drone_Inform> table(drone_kinds::kTypeCount);
  for (int t = 0; t < drone_kinds::kTypeCount; t++) {
    table[size_t(t)].Type = drone_kinds::kTypes[t].label;
    for (int g = 0; g < drone_kinds::kGradeCount; g++) {
      Degree_List& d = table[size_t(t)].degree_inform[size_t(g)];
      d.Degree = std::to_string(g);
      for (int s = 0; s < drone_kinds::kStarCount; s++)
        d.Drone_inform[size_t(s)].Star = std::to_string(s);
    }
  }
  return table;
}

// Fills `table` in place and returns false if anything was missing or malformed. Bad cells keep
// the values they had while the good ones around them are still taken; text beyond the expected
// rows is ignored.
bool Drone_manager::ParseTable(const std::string& text, std::vector<Drone_Inform>& table) {
  bool ok = true;
  std::string_view rest(text);
  // Editors and spreadsheet exports may put a byte-order mark in front of the first value.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  // One row per type and grade, three values per star.
  constexpr int kRows = drone_kinds::kTypeCount * drone_kinds::kGradeCount;
  constexpr int kColumns = 3 * drone_kinds::kStarCount;
  for (int r = 0; r < kRows; r++) {
    if (rest.empty()) return false;
    size_t nl = rest.find('\n');
    std::string_view row = rest.substr(0, nl);
    // The last row may lack a newline. Without this check npos + 1 would wrap to 0 and the same
    // row would be read again.
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    std::array<std::string_view, kColumns> cols{};
    int n = 0;
    // Afterwards n is the number of columns found, at most 12; a short row leaves the stars past
    // its end unfilled.
    while (n < kColumns) {
      size_t tab = row.find('\t');
      cols[size_t(n++)] = row.substr(0, tab);
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
    // Rows run through all grades of one type before the next type: with five grades, row 7 is
    // type 1 (Cannon), grade 2. Within a row, star 2 uses columns 6 to 8, in the order damage,
    // interval, range.
    Degree_List& grade = table[size_t(r / drone_kinds::kGradeCount)]
                             .degree_inform[size_t(r % drone_kinds::kGradeCount)];
    for (int s = 0; s < drone_kinds::kStarCount; s++) {
      int dmg = 0, boom = 0;
      float cool = 0.f;
      // The power rating divides by the interval, and a drone without one would fire every
      // step: only a positive interval is taken.
      if (3 * s + 2 < n && ParseNumber(cols[size_t(3 * s)], dmg) &&
          ParseNumber(cols[size_t(3 * s + 1)], cool) && cool > 0.f &&
          ParseNumber(cols[size_t(3 * s + 2)], boom)) {
        grade.Drone_inform[size_t(s)].reload(dmg, cool, boom);
      } else {
        ok = false;
      }
    }
  }
  return ok;
}

void Drone_manager::Awake() {
  Registry(*this).drone_m = this;
  // A table that already has one entry per type is kept, and parsing then overwrites only its
  // balance values.
  if (Drone_s.size() != size_t(drone_kinds::kTypeCount)) Drone_s = EmptyTable();
  // The table ships with the game; a damaged copy leaves the affected drones at zero values.
  ParseTable(resources::LoadText(Registry(*this).asset_dir, "Drone").value_or(std::string()),
             Drone_s);
}

void Drone_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  Drone_reload();
  Selected_Slot_Reload();
  Item_First_reload();
  Item_Value_reload();
}

// Repaints the slot prices only when the balance differs from the one last painted, so code that
// changes Dia need not notify this screen.
void Drone_manager::LateUpdate() {
  if (gamemanager && gamemanager->Dia != Cur_Dia) Slot_Price_reload();
}

void Drone_manager::Drone_Item_Add(const Item_inform& inform) {
  Cell(inform).Item_Gasu++;
  if (Drone_Item* card = drone_items[size_t(Item_index(inform))]) card->Value_reload();
}

// Does not check the count; the caller must make sure that at least one is in stock.
void Drone_manager::Drone_Item_DisCount(const Item_inform& inform) {
  Cell(inform).Item_Gasu--;
  if (Drone_Item* card = drone_items[size_t(Item_index(inform))]) card->Value_reload();
}

// The table's damage is a percentage of the player's power: 150 at a power of 2000 gives 3000.
BigNumber Drone_manager::Damage_return(const Item_inform& i) const {
  return BigNumber(DamageValue_return(i)) * Registry(*this).gamemanager->Player_Power /
         BigNumber(100);
}

int Drone_manager::Selected_Gasu_return() const {
  int n = 0;
  for (const Item_inform& item : Selected_Item) n += item.type != Drone_type::Null;
  return n;
}

// Sums each equipped drone's average damage, weighted by critical chance, times range over
// interval. Damage 100, critical damage 200 at chance 0.25, range 2 and interval 0.5 give 125 * 2
// / 0.5 = 500.
BigNumber Drone_manager::Power_return() const {
  BigNumber sum(0);
  for (int i = 0; i < kSlots && i < int(Selected_Item.size()); i++) {
    const Drone* d = drone_list[size_t(i)];
    if (Selected_Item[size_t(i)].type == Drone_type::Null || !d) continue;
    BigNumber expected =
        d->Cri_Dmg * BigNumber(d->Cri_Per) + d->Damage * BigNumber(1.f - d->Cri_Per);
    sum += expected * BigNumber(d->Boom_range) / BigNumber(d->Max_Attack_cool);
  }
  return sum;
}

// Brings the drone objects in line with the slots: an empty or absent slot switches its drone off,
// a filled one gets fresh values. Damage is computed here from the current Player_Power, so a
// later change of that power reaches the drones only through another call.
void Drone_manager::Drone_reload() {
  for (int i = 0; i < kSlots; i++) {
    Drone* d = drone_list[size_t(i)];
    if (!d) continue;
    const Item_inform item =
        i < int(Selected_Item.size()) ? Selected_Item[size_t(i)] : Item_inform{};
    if (item.type == Drone_type::Null) {
      d->gameObject()->SetActive(false);
      continue;
    }
    d->gameObject()->SetActive(true);
    d->Balance_Reload(item.Degree, item.Star, item.type, Damage_return(item),
                      AttackCool_return(item), BoomRange_return(item));
  }
  Registry(*this).player->Drone_trans_reload();
}

// Tells each card which kind it stands for; the card order must match Item_index, by which the
// stock changes find their card.
void Drone_manager::Item_First_reload() {
  for (int i = 0; i < kKinds; i++) {
    if (drone_items[size_t(i)]) drone_items[size_t(i)]->First_reload(Item_at(i));
  }
}

void Drone_manager::Item_Value_reload() {
  for (Drone_Item* card : drone_items) {
    if (card) card->Value_reload();
  }
}

std::string Drone_manager::FormatFloat(float v) { return ::FormatFloat(v); }

// --- the drone screen --------------------------------------------------------------------------

void Drone_manager::Drone_Panel_Open() {
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Drones);
  Slot_Price_reload();
}

void Drone_manager::Item_Panel_Open() {
  if (ItemList_Panel) ItemList_Panel->SetActive(true);
  Registry(*this).sfx->Play(SFX_type::Button);
}

void Drone_manager::Item_Panel_Close() {
  if (ItemList_Panel) ItemList_Panel->SetActive(false);
}

// Remembers the kind in See_infrom, which Drone_Select and Item_Fusion use later, even after the
// panel is closed.
void Drone_manager::ItemInform_Panel_Open(const Item_inform& item) {
  if (item.type == Drone_type::Null) return;
  if (Inform_view) Inform_view->Reload(*this, item);
  See_infrom = item;
  if (Inform_Panel) Inform_Panel->SetActive(true);
  Registry(*this).sfx->Play(SFX_type::Button);
}

void Drone_manager::Drone_Selecting() {
  is_Selecting = true;
  if (ItemList_Panel) ItemList_Panel->SetActive(false);
  if (Inform_Panel) Inform_Panel->SetActive(false);
  if (Selecting_Panel) Selecting_Panel->SetActive(true);
  for (int i = 0; i < kSlots; i++) {
    if (Select_Slot[size_t(i)]) Select_Slot[size_t(i)]->Reload(Selected_Item[size_t(i)]);
  }
}

void Drone_manager::Select_Cancle() {
  is_Selecting = false;
  if (Selecting_Panel) Selecting_Panel->SetActive(false);
}

// Puts the kind last viewed into the slot, if selecting is on, the slot is unlocked and one is in
// stock.
void Drone_manager::Drone_Select(int SlotNum) {
  if (SlotNum < 0 || SlotNum >= kSlots || See_infrom.type == Drone_type::Null) return;
  if (Drone_Gasu_return(See_infrom) <= 0 || !is_Selecting || !Slot_Unlock[size_t(SlotNum)]) return;
  Item_inform& slot = Selected_Item[size_t(SlotNum)];
  // The replaced drone goes back to stock before the slot is overwritten, since the slot is the
  // only record of it. Replacing a drone with its own kind leaves the count unchanged: 3 becomes
  // 4, then 3 again.
  if (slot.type != Drone_type::Null) Drone_Item_Add(slot);
  Drone_Item_DisCount(See_infrom);
  slot = See_infrom;
  is_Selecting = false;
  if (Selecting_Panel) Selecting_Panel->SetActive(false);
  // Must come before Power_reload, which sums the values held by the drone objects.
  Drone_reload();
  Selected_Slot_Reload();
  gamemanager->Power_reload();
  Registry(*this).sfx->Play(SFX_type::Select);
}

// Needs neither selecting mode nor a stock check; an already empty slot is ignored, so a repeated
// call cannot add a second drone to the stock.
void Drone_manager::Drone_UnSelect(int SlotNum) {
  if (SlotNum < 0 || SlotNum >= kSlots) return;
  Item_inform& slot = Selected_Item[size_t(SlotNum)];
  if (slot.type == Drone_type::Null) return;
  Drone_Item_Add(slot);
  slot = Item_inform{};
  Drone_reload();
  Selected_Slot_Reload();
  gamemanager->Power_reload();
  Registry(*this).sfx->Play(SFX_type::UnSelect);
}

void Drone_manager::Selected_Slot_Reload() {
  for (int i = 0; i < kSlots; i++) {
    if (Selected_Slot[size_t(i)]) Selected_Slot[size_t(i)]->Reload(Selected_Item[size_t(i)]);
  }
}

void Drone_manager::Slot_Phrase(int num) {
  // Only the first locked slot is for sale: a second tap in one frame, or a scripted call, must
  // neither pay for an open slot nor open one out of order.
  if (num < 0 || num >= kSlots || Slot_Unlock[size_t(num)]) return;
  if (num > 0 && !Slot_Unlock[size_t(num - 1)]) return;
  // Lose_Dia does not check the balance, so the price has to be checked here.
  if (gamemanager->Dia < Slot_Price[size_t(num)]) return;
  Slot_Unlock[size_t(num)] = true;
  gamemanager->Lose_Dia(Slot_Price[size_t(num)]);
  Selected_Slot_Reload();
  Registry(*this).ui_m->Alert("잠금 해제 되었습니다.");
  Registry(*this).sfx->Play(SFX_type::Bonus);
}

void Drone_manager::Slot_Price_reload() {
  Cur_Dia = gamemanager->Dia;
  for (int i = 0; i < kSlots; i++) {
    if (TextLabel* t = SlotPrice_txt[size_t(i)]) {
      t->SetText("<sprite=1>" + std::to_string(Slot_Price[size_t(i)]));
      t->color = Cur_Dia < Slot_Price[size_t(i)] ? kPriceShort : Color(1.f);
    }
  }
}

// Turns kFusionCount drones of the viewed kind into one of the same type and grade with one more
// star. Star 3 is the highest, so it is refused like too small a stock. Equipped drones do not
// count, as they have left the stock.
void Drone_manager::Item_Fusion() {
  const Item_inform k = See_infrom;
  if (k.type == Drone_type::Null || k.Star >= drone_kinds::kStarCount - 1 ||
      Drone_Gasu_return(k) < kFusionCount) {
    Registry(*this).ui_m->Alert("드론개수가 부족합니다.");
    return;
  }
  Cell(k).Item_Gasu -= kFusionCount;
  if (Drone_Item* card = drone_items[size_t(Item_index(k))]) card->Value_reload();
  Drone_Item_Add({k.type, k.Degree, k.Star + 1});
  // Reopens the panel on the consumed kind, so its view is reloaded after the stock change and a
  // further fusion acts on the same kind.
  ItemInform_Panel_Open(k);
  Registry(*this).sfx->Play(SFX_type::S_Upgrade);
  Registry(*this).ui_m->Alert("드론을 합성하였습니다.");
}
