/*
 * Turns a drone kind's numbers into what the player sees in the inventory, the slots, the picker,
 * the information panel and the draw results. The drone_view functions convert damage, interval
 * and blast size into bar lengths and texts that the views share. A view reads figures and sprites
 * from the drone manager during its reload, so a later change shows only after another reload.
 * Widgets held as single pointers may be null and are skipped, but entries in the marker and image
 * lists must be set.
 */
#include "drones/drone_views.h"

#include "core/script_manager.h"
#include "progression/price_look.h"
#include "ui/sfx_manager.h"

namespace drone_view {

// Scaled squeezes the ratio into 0.05 to 1, so damage 0 still draws a sliver and 507 still ends at
// full length: 1 * 0.95 + 0.05 = 1.
float DamageFill(int Dmg_value, BarForm form) {
  float plain = float(Dmg_value) / kFullDamage;
  return form == BarForm::Scaled ? plain * 0.95f + 0.05f : plain;
}

// The ratio is inverted because a shorter interval means a faster drone: 0.5 gives 0.06 / 0.5 =
// 0.12 plain and 0.164 scaled. The interval is a divisor and must be above zero.
float SpeedFill(float Attack_Cool, BarForm form) {
  float plain = kFullSpeedCool / Attack_Cool;
  return form == BarForm::Scaled ? plain * 0.95f + 0.05f : plain;
}

// Size 4 fills half the bar and size 8 all of it; this bar has no scaled form.
float BoomFill(int Boom_range) { return float(Boom_range) * kBoomFillPerUnit; }

std::string DamageText(int Dmg_value) { return std::to_string(Dmg_value) + "%"; }
std::string SpeedText(float Attack_Cool) { return Drone_manager::FormatFloat(Attack_Cool) + "/s"; }
std::string BoomText(int Boom_range) { return std::to_string(Boom_range); }

void ShowOne(std::span<GameObject* const> objs, int index) {
  // Every marker is set, so one left on by an earlier kind goes off; an index outside the list
  // hides them all.
  for (int i = 0; i < int(objs.size()); i++) objs[size_t(i)]->SetActive(i == index);
}

void Bars::Show(const Drone_manager& m, const Item_inform& item, BarForm form) const {
  if (Power_Fill) Power_Fill->SetFill(DamageFill(m.DamageValue_return(item), form));
  if (Speed_Fill) Speed_Fill->SetFill(SpeedFill(m.AttackCool_return(item), form));
  if (Boom_Fill) Boom_Fill->SetFill(BoomFill(m.BoomRange_return(item)));
}

}  // namespace drone_view

// --- Drone_Item --------------------------------------------------------------------------------

void Drone_Item::First_reload(const Item_inform& item) {
  // Kept because Value_reload and Touch take no kind of their own. The count and the dimming are
  // left to Value_reload, which has to run after this.
  inform = item;
  const Drone_manager& m = *Registry(*this).drone_m;
  if (Drone_img) Drone_img->sprite = m.Drone_Sprite(item);
  if (Degree_img) Degree_img->sprite = m.Degree_sprites[size_t(item.Degree)];
  drone_view::ShowOne(Type_objs, int(item.type));
  drone_view::ShowOne(Star_objs, item.Star);
}

void Drone_Item::Value_reload() {
  if (inform.type == Drone_type::Null) return;  // not given its kind yet
  int count = Registry(*this).drone_m->Drone_Gasu_return(inform);
  if (Gasu_txt) Gasu_txt->SetText(std::to_string(count));
  for (Image* img : Alpha_imgs) img->color.a = count != 0 ? 1.f : kDimmedAlpha;
}

void Drone_Item::Touch() { Registry(*this).drone_m->ItemInform_Panel_Open(inform); }

// --- slot views --------------------------------------------------------------------------------

bool Drone_SlotView::Draw(const Item_inform& inform, drone_view::BarForm form) {
  const Drone_manager& m = *Registry(*this).drone_m;
  const bool locked = !m.Slot_Unlock[size_t(SlotNum)];
  const bool empty = inform.type == Drone_type::Null;
  if (Empty_obj) Empty_obj->SetActive(!locked && empty);
  if (Locked_obj) Locked_obj->SetActive(locked);
  if (Selected_obj) Selected_obj->SetActive(!empty);
  // The lookups below index by type and grade, so an empty slot must leave here; its picture, bars
  // and texts keep their last values.
  if (empty) return false;
  if (Drone_img) Drone_img->sprite = m.Drone_Sprite(inform);
  if (Degree_img) Degree_img->sprite = m.Degree_sprites[size_t(inform.Degree)];
  drone_view::ShowOne(Star_obj, inform.Star);
  drone_view::ShowOne(Degree_obj, inform.Degree);
  bars.Show(m, inform, form);
  if (Power_txt) Power_txt->SetText(drone_view::DamageText(m.DamageValue_return(inform)));
  if (Speed_txt) Speed_txt->SetText(drone_view::SpeedText(m.AttackCool_return(inform)));
  if (Boom_txt) Boom_txt->SetText(drone_view::BoomText(m.BoomRange_return(inform)));
  return true;
}

void Drone_Slot::Reload(const Item_inform& inform) {
  const Drone_manager& m = *Registry(*this).drone_m;
  // Only the first locked slot is offered: the slot before it is open.
  const bool locked = !m.Slot_Unlock[size_t(SlotNum)];
  // With slots 0 and 1 open and the rest locked, slot 2 gets the button and slot 3 does not.
  // Testing for slot 0 first keeps index -1 from being read.
  const bool first_locked = locked && (SlotNum == 0 || m.Slot_Unlock[size_t(SlotNum - 1)]);
  if (SlotPhrase_obj) SlotPhrase_obj->SetActive(first_locked);
  if (Draw(inform, drone_view::BarForm::Scaled)) drone_view::ShowOne(Type_objs, int(inform.type));
}

void Drone_Slot::Drone_UnSelect() { Registry(*this).drone_m->Drone_UnSelect(SlotNum); }
void Drone_Slot::Drone_Item_View() { Registry(*this).drone_m->Item_Panel_Open(); }
void Drone_Slot::Slot_Phrase() { Registry(*this).drone_m->Slot_Phrase(SlotNum); }

void Drone_SelectSlot::Reload(const Item_inform& inform) {
  Draw(inform, drone_view::BarForm::Plain);
}

void Drone_SelectSlot::Touch() { Registry(*this).drone_m->Drone_Select(SlotNum); }

// --- Drone_Sample ------------------------------------------------------------------------------

void Drone_Sample::Reload(const Item_inform& item) {
  const Drone_manager& m = *Registry(*this).drone_m;
  // Remembered for Item_View, which runs later from the reveal and is given no item.
  grade_ = item.Degree;
  if (Drone_img) Drone_img->sprite = m.Drone_Sprite(item);
  if (Degree_img) Degree_img->sprite = m.Degree_sprites[size_t(item.Degree)];
  drone_view::ShowOne(Type_objs, int(item.type));
}

void Drone_Sample::Item_Hide() {
  if (item_obj) item_obj->SetActive(false);
  // Item_View only turns the highlight on, so a card reused after a lucky draw would keep it
  // without this.
  if (Lucky_obj) Lucky_obj->SetActive(false);
}

void Drone_Sample::Item_View() {
  if (item_obj) item_obj->SetActive(true);
  if (grade_ < kLuckyGrade) return;
  if (Lucky_obj) Lucky_obj->SetActive(true);
  if (SFX_manager* sfx = Registry(*this).sfx) sfx->Play(SFX_type::S_Upgrade);
}

void Draw_Result::Lay_Out(int count) {
  if (!First_card) return;
  // The grid place is read once, before anything here moves the card. Read again after a batch of
  // one, it would return the centred place and the next large batch would start there.
  if (!grid_known_) {
    grid_anchor_ = First_card->anchorMin;
    grid_position_ = First_card->anchoredPosition;
    grid_pivot_ = First_card->pivot;
    grid_known_ = true;
  }
  bool alone = count == 1;
  Vec2 size = First_card->sizeDelta;
  if (alone) {
    First_card->Place(Vec2(0.5f), Single_position, size);
  } else {
    First_card->Place(grid_anchor_, grid_position_, size, grid_pivot_);
  }
  // Set for both cases, so a batch of five after a single draw brings the card back from
  // Single_scale to 1.
  First_card->gameObject()->transform().SetLocalScale(Vec3(alone ? Single_scale : 1.f));
}

void Drone_InformPanel::Reload(const Drone_manager& m, const Item_inform& item) {
  if (Drone_img) Drone_img->sprite = m.Drone_Sprite(item);
  for (Image* badge : Degree_img) badge->sprite = m.Degree_sprites[size_t(item.Degree)];
  drone_view::ShowOne(Star_obj, item.Star);
  drone_view::ShowOne(Degree_obj, item.Degree);
  drone_view::ShowOne(Explain_obj, int(item.type));
  bars.Show(m, item, drone_view::BarForm::Scaled);
  for (TextLabel* t : {Power_txt, PowerFill_txt}) {
    if (t) t->SetText(drone_view::DamageText(m.DamageValue_return(item)));
  }
  for (TextLabel* t : {Speed_txt, SpeedFill_txt}) {
    if (t) t->SetText(drone_view::SpeedText(m.AttackCool_return(item)));
  }
  for (TextLabel* t : {Boom_txt, BoomFill_txt}) {
    if (t) t->SetText(drone_view::BoomText(m.BoomRange_return(item)));
  }
  const int count = m.Drone_Gasu_return(item);
  if (Gasu_txt) Gasu_txt->SetText("보유수량 : " + std::to_string(count) + "개");
  if (Fusion_txt) {
    Fusion_txt->SetText(std::to_string(count) + " / " +
                        std::to_string(Drone_manager::kFusionCount));
    // Three owned reads "3 / 5" in the shortage colour; from five up the label returns to
    // Color(1.f).
    Fusion_txt->color = count < Drone_manager::kFusionCount ? kPriceShort : Color(1.f);
  }
  // Stars count from 0, so the kind at kStarCount - 1 has no next star. The count owned does not
  // affect the button.
  if (FusionBtn_obj) FusionBtn_obj->SetActive(item.Star < drone_kinds::kStarCount - 1);
  if (Unlocked_obj) Unlocked_obj->SetActive(count > 0);
  if (Locked_obj) Locked_obj->SetActive(count == 0);
}
