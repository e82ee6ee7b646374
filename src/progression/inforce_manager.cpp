/*
 * Holds the value and price tables of the upgrades, sells levels for Dia and keeps the upgrade
 * cards current. Awake builds the tables, and Start then shows them on the cards. A purchase takes
 * the price, raises the level, refreshes the cards and then has the player and the drones reload,
 * while LateUpdate catches changes of Dia made elsewhere.
 */
#include "progression/inforce_manager.h"

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "drones/drone_manager.h"
#include "progression/price_look.h"
#include "ui/sfx_manager.h"

std::string FormatPlaceholder(const std::string& format, int value) {
  std::string out = format;
  size_t at = out.find("{0}");
  // Only the first placeholder is filled; a format without one comes back unchanged.
  if (at != std::string::npos) out.replace(at, 3, std::to_string(value));
  return out;
}

void Inforce_inform::Balance_Reload(int StartValue, int A, int B, int C) {
  // One entry more than MaxLv, because level 0 has a value too.
  Value_balance.assign(size_t(MaxLv) + 1, 0);
  Value_balance[0] = StartValue;
  // Each level builds on the one before: start 0, A 1, B 2, C 0 gives 0, 2, 6, 12.
  for (int i = 0; i < MaxLv; i++) Value_balance[i + 1] = A * Value_balance[i] + C + (i + 1) * B;
}

std::string Inforce_inform::ValueStr_return() const {
  std::string now = FormatPlaceholder(Value_str, Value_return());
  if (!is_PhraseAble()) return now;
  return now + " <sprite=0> " + FormatPlaceholder(Value_str, ValueUp_return());
}

void Inforce_manager::Awake() {
  Registry(*this).inforce_m = this;
  Balance_reload();
}

void Inforce_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  Cards_FirstReload();
  Card_ValueReload_All();
}

void Inforce_manager::Balance_reload() {
  struct Params {
    int start, a, b, c;
  };
  // Rows follow the order of Inforce_Type, which indexes inforce_list.
  static constexpr std::array<Params, kInforceCount> kParams = {{
      {0, 1, 2, 0},    // Power: n (n + 1)
      {0, 1, 0, 2},    // AtkSpeed: 2n
      {0, 1, 2, 0},    // Gold: n (n + 1)
      {0, 1, 0, 4},    // Cri: 4n
      {150, 1, 3, 3},  // CriDmg: 150 + 3n + 3n(n + 1) / 2
      {0, 1, 0, 3},    // Speed: 3n
  }};
  for (int i = 0; i < kInforceCount; i++) {
    const Params& p = kParams[i];
    inforce_list[i].Balance_Reload(p.start, p.a, p.b, p.c);
  }
  // One price table for all types: entry 0 is 100 and entry 3 is 250.
  for (size_t i = 0; i < Price_balance.size(); i++) Price_balance[i] = 100 + 50 * int(i);
}

std::string Inforce_manager::PriceStr_return(Inforce_Type type) const {
  const Inforce_inform& s = inforce_list[int(type)];
  return s.is_PhraseAble() ? std::to_string(Price_return(type)) : std::string("Max");
}

void Inforce_manager::LateUpdate() {
  if (Cur_Dia != gamemanager->Dia) Price_reload();
  Cur_Dia = gamemanager->Dia;
}

void Inforce_manager::Inforce_Upgrade(Inforce_Type type) {
  Inforce_inform& s = inforce_list[int(type)];
  if (!s.is_PhraseAble()) return;
  int price = Price_return(type);
  Gamemanager& gm = *Registry(*this).gamemanager;
  // An exact balance is enough: 150 Dia buys a level priced 150.
  if (gm.Dia < price) return;
  gm.Lose_Dia(price);
  // The level must rise before the refreshes below, which read the new value and price from it.
  s.Lv++;
  Card_ValueReload(int(type));
  // Every card is checked again, since the spent Dia may have put other upgrades out of reach.
  Price_reload();
  Reload_Balance();
  Registry(*this).sfx->Play(SFX_type::Upgrade);
}

void Inforce_manager::Price_reload() {
  int dia = Registry(*this).gamemanager->Dia;
  for (int j = 0; j < kInforceCount; j++) {
    if (Cards[size_t(j)]) Cards[size_t(j)]->Price_reload(dia >= Price_return(Inforce_Type(j)));
  }
}

void Inforce_manager::Cards_FirstReload() {
  for (int j = 0; j < kInforceCount; j++) {
    Inforce_Card* card = Cards[size_t(j)];
    if (!card) continue;
    // Must be set before the first Value_reload, where the card looks up its texts by its own
    // type.
    card->Card_type = Inforce_Type(j);
    if (card->Name_txt) card->Name_txt->SetText(inforce_list[size_t(j)].Inforce_Name);
  }
}

void Inforce_manager::Card_ValueReload_All() {
  for (int j = 0; j < kInforceCount; j++) Card_ValueReload(j);
  Price_reload();
}

void Inforce_manager::Card_ValueReload(int num) {
  if (Cards[size_t(num)]) Cards[size_t(num)]->Value_reload();
}

void Inforce_manager::Reload_Balance() {
  Script_manager& game = Registry(*this);
  // Either may be absent; the new level is kept regardless.
  if (game.player) game.player->Balance_reload();
  if (game.drone_m) game.drone_m->Drone_reload();
}

void Inforce_Card::Value_reload() {
  const Inforce_manager& m = *Registry(*this).inforce_m;
  if (Value_txt) Value_txt->SetText(m.ValueStr_return(Card_type));
  if (Price_txt) Price_txt->SetText("<sprite=1>" + m.PriceStr_return(Card_type));
  if (Lv_txt) Lv_txt->SetText("Lv." + std::to_string(m.Lv_return(Card_type)));
}

void Inforce_Card::Price_reload(bool is_PhraseAble) {
  ShowAffordable(Price_txt, Color(1.f), Buy_img, is_PhraseAble);
}

void Inforce_Card::Inforce_Upgrade() { Registry(*this).inforce_m->Inforce_Upgrade(Card_type); }
