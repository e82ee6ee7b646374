#include "progression/upgrade_manager.h"

#include <algorithm>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "progression/price_look.h"
#include "ui/sfx_manager.h"

void Upgrade_manager::Awake() {
  Balance_reload();
  Registry(*this).upgrade_m = this;
  for (int slot = 0; slot < 3; slot++) {
    if (Upgrade_ui[size_t(slot)])
      Upgrade_ui[size_t(slot)]->Reload(Upgrade_list[size_t(slot)].Lv, Price_return(slot));
  }
}

void Upgrade_manager::Script_reload() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  player = game.player;
  sfx = game.sfx;
}

void Upgrade_manager::Balance_reload() {
  // Factors given as doubles enter with their 17 significant digits, as the tables were tuned.
  const BigNumber power_step(1.015);
  const BigNumber gold_step(1.01);
  const BigNumber price_step(1.055);
  Power_balance.assign(kTableSize, BigNumber(1));
  // Level 0's factor of 1 is carried at 17 digits like the others: a sum keeps only the digits of
  // its more precise operand, so a bare 1 left ore gold at its two or three digits and a gold
  // total stopped growing once an ore's gold fell below its last kept digit (at 100k in mine 0).
  Gold_balance.assign(kTableSize, BigNumber(1).ToPrecision(17));
  Price_Balance.assign(kTableSize, BigNumber(200));
  for (int i = 1; i < kTableSize; i++) {
    Power_balance[size_t(i)] = Power_balance[size_t(i - 1)] * power_step;
    Gold_balance[size_t(i)] = Gold_balance[size_t(i - 1)] * gold_step;
    BigNumber price = Price_Balance[size_t(i - 1)] * price_step;
    price.DiscardDecimal();
    Price_Balance[size_t(i)] = price.ToPrecision(3);
  }
  Speed_balance.assign(kSpeedTableSize, 1.f);
  for (int j = 0; j + 1 < kSpeedTableSize; j++) {
    Speed_balance[size_t(j + 1)] = 0.01f + (Speed_balance[size_t(j)] - 0.01f) * 0.988f;
  }
}

// Takes the price, raises the level, refreshes the player and the card; false when gold is short
// (which also ends a hold).
bool Upgrade_manager::BuyOne(int num) {
  Upgrade_inform& u = Upgrade_list[size_t(num)];
  const BigNumber& price = Price_Balance[size_t(u.Lv)];
  if (gamemanager->Gold < price) {
    u.Upgrade_Btn_Press = false;
    return false;
  }
  gamemanager->Lose_Gold(price);
  u.Lv++;
  player->Balance_reload();
  RedrawCard(num);
  return true;
}

void Upgrade_manager::RedrawCard(int num) {
  Ingame_Upgrade* card = Upgrade_ui[size_t(num)];
  if (!card) return;
  const Upgrade_inform& u = Upgrade_list[size_t(num)];
  if (u.Lv != u.Max_lv) {
    card->Reload(u.Lv, Price_return(num));
  } else {
    card->Max_reload(u.Lv);
  }
}

void Upgrade_manager::Upgrade(int num) {
  Upgrade_inform& u = Upgrade_list[size_t(num)];
  if (u.Lv >= u.Max_lv) return;
  if (BuyOne(num)) sfx->Play(SFX_type::Upgrade);
}

int Upgrade_manager::Upgrade_lv_caculate(int num) const {
  const Upgrade_inform& u = Upgrade_list[size_t(num)];
  if (u.Lv >= u.Max_lv) return 0;
  int c = 0;
  // Each price on its own against the whole gold: prices are not summed.
  while (gamemanager->Gold >= Price_Balance[size_t(u.Lv + c)]) {
    if (u.Lv + c == u.Max_lv) break;
    c++;
  }
  return c;
}

void Upgrade_manager::Upgrade_Many(int num) {
  Upgrade_inform& u = Upgrade_list[size_t(num)];
  if (u.Lv >= u.Max_lv) return;
  int n = std::clamp(Upgrade_lv_caculate(num) / 50, 1, 200);
  for (int i = 0; i < n && u.Lv < u.Max_lv; i++) {
    if (!BuyOne(num)) break;
  }
  sfx->Play(SFX_type::Upgrade);
}

void Upgrade_manager::Update() {
  float dt = scene().time().deltaTime;
  for (int slot = 0; slot < 3; slot++) {
    Upgrade_inform& u = Upgrade_list[size_t(slot)];
    if (!u.Upgrade_Btn_Press) {
      u.Upgrade_Btn_Press_cool = 0.5f;
    } else if (u.Upgrade_Btn_Press_cool > 0.f) {
      u.Upgrade_Btn_Press_cool -= dt;
    } else {
      Upgrade_Many(slot);
      u.Upgrade_Btn_Press_cool = 0.05f;
    }
  }
}

void Upgrade_manager::UpgradeUI_reload() {
  for (int slot = 0; slot < 3; slot++) {
    Ingame_Upgrade* card = Upgrade_ui[size_t(slot)];
    if (!card) continue;
    const Upgrade_inform& u = Upgrade_list[size_t(slot)];
    if (u.Lv != u.Max_lv) {
      card->Reload(u.Lv, Price_return(slot));
      card->Price_reload((Registry(*this).gamemanager->Gold / Price_return(slot)).ToFloat());
    } else {
      card->Max_reload(u.Lv);
    }
  }
}

void Upgrade_manager::Reset_All() {
  for (int slot = 0; slot < 3; slot++) {
    Upgrade_list[size_t(slot)].Lv = 0;
    player->Balance_reload();
    if (Ingame_Upgrade* card = Upgrade_ui[size_t(slot)]) card->Reload(0, Price_return(slot));
  }
}

// --- cards ---------------------------------------------------------------------------------------

void Ingame_Upgrade::Reload(int Lv, const BigNumber& Price) {
  if (Lv_txt) Lv_txt->SetText("Lv." + std::to_string(Lv));
  if (Price_txt) Price_txt->SetText("<sprite=0>" + Gamemanager::BigNumber_change(Price));
}

void Ingame_Upgrade::Max_reload(int Lv) {
  if (Lv_txt) Lv_txt->SetText("Lv." + std::to_string(Lv));
  if (Price_txt) Price_txt->SetText("<sprite=0> Max");
  ShowAffordable(Price_txt, Price_color, nullptr, true);
  if (Fill) Fill->SetFill(0.f);
  if (Upgrade_obj) Upgrade_obj->SetActive(false);
}

void Ingame_Upgrade::Price_reload(float value) {
  if (Fill) Fill->SetFill(value);
  // The whole card is the button: only the price changes colour.
  ShowAffordable(Price_txt, Price_color, nullptr, value >= 1.f);
  if (Upgrade_obj) Upgrade_obj->SetActive(value >= 1.f);
}

void Ingame_Upgrade::Click() { upgrade_m->Upgrade(Slot_num); }
void Ingame_Upgrade::Ingame_Upgrade_Btn_Down() { upgrade_m->Ingame_Upgrade_Btn_Down(Slot_num); }
void Ingame_Upgrade::Ingame_Upgrade_Btn_Up() { upgrade_m->Ingame_Upgrade_Btn_Up(Slot_num); }

void IngameUpgrade_Panel::Start() {
  gamemanager = Registry(*this).gamemanager;
  upgrade_m = Registry(*this).upgrade_m;
}

void IngameUpgrade_Panel::Update() {
  if (Cur_Gold != gamemanager->Gold) Reload_Prices();
  Cur_Gold = gamemanager->Gold;
}

void IngameUpgrade_Panel::Reload_Prices() {
  for (int slot = 0; slot < 3; slot++) {
    const Upgrade_inform& u = upgrade_m->Upgrade_list[size_t(slot)];
    if (u.Lv < u.Max_lv && Upgrade_uis[size_t(slot)]) {
      Upgrade_uis[size_t(slot)]->Price_reload(
          (gamemanager->Gold / upgrade_m->Price_return(slot)).ToFloat());
    }
  }
}
