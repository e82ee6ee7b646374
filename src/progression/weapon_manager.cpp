/*
 * Builds the damage and price tables, sells weapon levels for ruby and keeps the cards matching
 * the result. A press on a card goes through Weapon_Card to Weapon_manager, which changes the
 * level or selection, redraws the cards and has the player reload its balance. Price text is
 * written by the manager when levels change, while price colour is set by Weapon_Panel when ruby
 * changes. Both find the card to update through Current_weapon.
 */
#include "progression/weapon_manager.h"

#include <cmath>
#include <cstdio>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "progression/price_look.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

void Weapon_manager::Awake() {
  // Registration comes first because Weapon_Card::Value_reload looks the manager up in the
  // registry. The tables must exist before a card reads its damage, and Card_First_reload must
  // give each card its num before the values are drawn.
  Registry(*this).weapon_m = this;
  Balance_reload();
  Card_First_reload();
  Card_reload_All();
  Reload_Prices();
}

void Weapon_manager::Start() { gamemanager = Registry(*this).gamemanager; }

void Weapon_manager::Balance_reload() {
  // One slot per level plus one, so the last weapon at level 10 still has an entry: with 3 weapons
  // the highest index is 10 * 2 + 10 = 30, in a table of 31.
  size_t n = size_t(kMaxLevel) * weapons.size() + 1;
  // Single-precision factors enter with their 9 significant digits.
  const BigNumber damage_step(1.2f), price_step(1.4f);
  Damage_Balance.assign(n, BigNumber(50));
  Price_Balance.assign(n, BigNumber(100));
  for (size_t i = 1; i < n; i++) {
    // Each step builds on the already shortened entry before it, so changing one changes all that
    // follow. The first step gives 50 * 1.2 + 15 = 75.
    BigNumber d = Damage_Balance[i - 1] * damage_step + BigNumber(15);
    d.DiscardDecimal();
    Damage_Balance[i] = d.ToPrecision(2);
    BigNumber p = Price_Balance[i - 1] * price_step + BigNumber(100);
    p.DiscardDecimal();
    Price_Balance[i] = p.ToPrecision(2);
  }
}

int Weapon_manager::Current_weapon() const {
  // Weapons fill up in order, so the first one below the top level is the one being levelled or
  // unlocked.
  for (int i = 0; i < int(weapons.size()); i++) {
    if (weapons[size_t(i)].Lv < kMaxLevel) return i;
  }
  return 0;
}

void Weapon_manager::Weapon_Upgrade(int num) {
  Script_manager& game = Registry(*this);
  // Level 10 of one weapon and level 0 of the next share a table index, so this is the price of
  // the next step up. The read stays in range even at the top level, which is refused just below.
  BigNumber price = Price_return(num);
  Gamemanager& gm = *game.gamemanager;
  // Only ruby and the top level are checked here; the ladder order is checked by
  // Weapon_Card::Weapon_upgrade before it calls.
  if (gm.Ruby < price || weapons[size_t(num)].Lv >= kMaxLevel) return;
  gm.Lose_Ruby(price);
  weapons[size_t(num)].Lv++;
  // Every card is redrawn, since reaching level 10 also opens the next weapon. When weapon 0 goes
  // from 9 to 10, Current_weapon moves to 1 and Reload_Prices writes that card's unlock price from
  // index 10.
  Card_reload_All();
  Reload_Prices();
  game.player->Balance_reload();
  game.sfx->Play(SFX_type::Upgrade);
}

void Weapon_manager::Weapon_Select(int num) {
  // A weapon at level 0 is not owned and cannot be selected.
  if (weapons[size_t(num)].Lv <= 0) return;
  Selected_num = num;
  Card_reload_All();
  Registry(*this).player->Balance_reload();
  Registry(*this).sfx->Play(SFX_type::Select);
}

void Weapon_manager::Panel_Open() {
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Weapons);
}

void Weapon_manager::First_reload() {
  Card_reload_All();
  Reload_Prices();
}

void Weapon_manager::Card_First_reload() {
  for (int i = 0; i < int(Weapon_cards.size()); i++) {
    const Weapon_array& w = weapons[size_t(i)];
    Weapon_cards[size_t(i)]->First_reload(i, Weapon_sprite[size_t(i)], w.Attack_Cool, w.Boom_Range);
  }
}

void Weapon_manager::Card_Value_reload(int num) {
  Weapon_cards[size_t(num)]->Value_reload(weapons[size_t(num)].Lv, num == Selected_num,
                                          Is_PhraseAble(num));
}

void Weapon_manager::Card_reload_All() {
  for (int i = 0; i < int(Weapon_cards.size()); i++) Card_Value_reload(i);
}

void Weapon_manager::Reload_Prices() {
  int cur = Current_weapon();
  // Current_weapon returns 0 even when there are no weapons, so this keeps an empty card list from
  // being indexed.
  if (cur >= int(Weapon_cards.size())) return;
  Weapon_cards[size_t(cur)]->Price_reload(weapons[size_t(cur)].Lv,
                                          Gamemanager::BigNumber_change(Price_return(cur)));
}

// --- Weapon_Card -------------------------------------------------------------------------------

void Weapon_Card::First_reload(int Weaponnum, const std::string& sprite, float Speed, int Boom) {
  num = Weaponnum;
  if (Weapon_img) Weapon_img->sprite = sprite;
  char buf[32];
  // Cuts the cooldown down to hundredths, and %g drops trailing zeros: 0.756 shows as 0.75s and 1
  // as 1s.
  std::snprintf(buf, sizeof(buf), "%gs", std::floor(Speed * 100.f) / 100.f);
  if (Speed_txt) Speed_txt->SetText(buf);
  if (Boom_txt) Boom_txt->SetText(std::to_string(Boom));
}

void Weapon_Card::Value_reload(int Lv, bool Is_Selected, bool is_PhraseAble) {
  const Weapon_manager& m = *Registry(*this).weapon_m;
  if (Lv_txt) Lv_txt->SetText("Lv." + std::to_string(Lv));
  if (Damage_txt) Damage_txt->SetText(Gamemanager::BigNumber_change(m.Damage_return(num)));
  Locked_obj->SetActive(Lv == 0);
  UnLocked_obj->SetActive(Lv >= 1);
  Selected_obj->SetActive(Is_Selected);
  Select_obj->SetActive(Lv >= 1 && !Is_Selected);
  // Weapon_upgrade reads this object's active state to decide whether a purchase may go ahead, so
  // it is more than decoration.
  Phrase_obj->SetActive(is_PhraseAble);
  UnPhrase_obj->SetActive(!is_PhraseAble);
  Max_obj->SetActive(Lv == Weapon_manager::kMaxLevel);
  Upgrade_obj->SetActive(Lv != Weapon_manager::kMaxLevel);
  if (Panel_img) Panel_img->color = colors[Is_Selected ? 1 : 0];
}

void Weapon_Card::Price_reload(int Lv, const std::string& price) {
  // At level 0 the price goes to the unlock label Phrase_txt, from level 1 on to Price_txt.
  if (TextLabel* label = PriceLabel(Lv)) label->SetText("<sprite=2>" + price);
}

void Weapon_Card::Price_Color_reload(int Lv, bool is_PhraseAble) {
  TextLabel* label = PriceLabel(Lv);
  // The price sits on its buy button.
  GameObject* button = label ? label->gameObject()->parent() : nullptr;
  ShowAffordable(label, Color(1.f), button ? button->GetComponent<Image>() : nullptr,
                 is_PhraseAble);
}

void Weapon_Card::Weapon_upgrade() {
  // Buying follows the ladder: only a purchasable card's buy control works.
  if (!Phrase_obj->activeSelf()) return;
  Registry(*this).weapon_m->Weapon_Upgrade(num);
}

void Weapon_Card::Weapon_select() { Registry(*this).weapon_m->Weapon_Select(num); }

// --- Weapon_Panel ------------------------------------------------------------------------------

void Weapon_Panel::Start() {
  gamemanager = Registry(*this).gamemanager;
  weapon_m = Registry(*this).weapon_m;
  Reload_Prices();
}

void Weapon_Panel::LateUpdate() {
  // A purchase spends ruby, so this also colours the price of the card that has just become
  // current.
  if (Cur_Ruby != gamemanager->Ruby) Reload_Prices();
  Cur_Ruby = gamemanager->Ruby;
}

void Weapon_Panel::Reload_Prices() {
  int cur = weapon_m->Current_weapon();
  if (cur >= int(cards.size())) return;
  cards[size_t(cur)]->Price_Color_reload(weapon_m->weapons[size_t(cur)].Lv,
                                         gamemanager->Ruby >= weapon_m->Price_return(cur));
}
