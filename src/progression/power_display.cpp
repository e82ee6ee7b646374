/*
 * Each Update compares the Gamemanager's totals with the copies kept from the frame before and
 * formats new text just for those that differ; Start must have fetched the Gamemanager first.
 */
#include "progression/power_display.h"

#include <string>

#include "core/gamemanager.h"
#include "core/script_manager.h"

void Power::Start() { gamemanager = Registry(*this).gamemanager; }

void Power::Update() {
  if (Cur_Power != gamemanager->Power)
    Power_txt->SetText(Gamemanager::BigNumber_change(gamemanager->Power));
  // Stored after the comparison; the other way round no change would ever show.
  Cur_Power = gamemanager->Power;
}

void Currency::Start() { gamemanager = Registry(*this).gamemanager; }

void Currency::Update() {
  const Gamemanager& gm = *gamemanager;
  if (Cur_Gold != gm.Gold) Gold_txt->SetText(Gamemanager::BigNumber_change(gm.Gold));
  if (Cur_Ruby != gm.Ruby) Ruby_txt->SetText(Gamemanager::BigNumber_change(gm.Ruby));
  if (Cur_Dia != gm.Dia) Dia_txt->SetText(std::to_string(gm.Dia));
  Cur_Gold = gm.Gold;
  Cur_Ruby = gm.Ruby;
  Cur_Dia = gm.Dia;
}
