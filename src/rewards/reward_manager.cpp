/*
 * Hands out bonuses on request and runs the timed gold bonus of the mine. A request enters through
 * ShowRewardAd, waits one frame and reaches Reward_Get, which passes it to the manager that owns
 * that kind of bonus. The timed bonus is prepared by Bonus_Start, which fixes the amount and shows
 * its panel, and is paid by Bonus_Get.
 */
#include "rewards/reward_manager.h"

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "platform/scene.h"
#include "progression/rebirth.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

void Reward_manager::Awake() { Registry(*this).reward_m = this; }

void Reward_manager::Start() {
  // Both buffs are permanent; their indicators always show.
  is_GoldBuff = true;
  is_PowerBuff = true;
  if (BuffON_obj) BuffON_obj->SetActive(true);
  if (BuffRemoved_obj) BuffRemoved_obj->SetActive(true);
}

void Reward_manager::ShowRewardAd(AD_Type type) {
  ad_type = type;
  // Each grant keeps its own kind: two buttons pressed in one frame must not both grant the
  // second one.
  InvokeNextFrame([this, type] { Reward_Get(type); });
}

void Reward_manager::Reward_Get(AD_Type type) {
  Script_manager& game = Registry(*this);
  switch (type) {
    case AD_Type::Infinite:
      game.inf_m->Bonus_Get();
      break;
    case AD_Type::GoldBox:
      game.goldbox_m->Bonus_Get();
      break;
    case AD_Type::Monster:
      game.monster_m->Bonus_Get();
      break;
    case AD_Type::Rebirth:
      // This only starts the rebirth animation; the tripled ruby is paid when the animation ends,
      // and the call does nothing while one is already running.
      game.rebirth->AD_Rebirth_Start();
      break;
    case AD_Type::Ticket:
      game.ticket_m->Ticket_Ad_Get();
      break;
    case AD_Type::Bonus:
      Bonus_Get();
      break;
    default:  // the buffs are permanent; each challenge mode grants its own bonus kind
      break;
  }
  game.sfx->Play(SFX_type::Bonus);
}

void Reward_manager::BuffPanel_Open() {
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Buffs);
}

void Reward_manager::LateUpdate() {
  // Time spent in other modes does not count, but what has built up is kept for the return to the
  // mine.
  if (Registry(*this).gamemanager->gameMode != GameMode::Mine) return;
  Bonus_Cool_now += scene().time().deltaTime;
  if (Bonus_Cool_max <= Bonus_Cool_now) {
    Bonus_Cool_now = 0.f;  // excess time is dropped
    Bonus_Start();
  }
}

void Reward_manager::Bonus_Start() {
  Gamemanager& gm = *Registry(*this).gamemanager;
  BigNumber v = gm.Power * BigNumber(1200);
  v = Gamemanager::CalculateGold(v);
  // Shortened to two significant digits before the buff, so the buff works on the shortened
  // amount.
  v = v.ToPrecision(2);
  v = gm.Gold_Buff(v);
  // Stored so that the claim pays the amount shown on the panel even if power has changed since. A
  // bonus left unclaimed is replaced by the next one.
  Bonus_value = v;
  if (Bonus_value_txt) Bonus_value_txt->SetText(Gamemanager::BigNumber_change(v));
  if (Bonus_panel_obj) Bonus_panel_obj->SetActive(true);
}

void Reward_manager::Bonus_Get() {
  Registry(*this).gamemanager->Get_RealGold(Bonus_value);
  Registry(*this).ui_m->Alert("<sprite=0>" + Gamemanager::BigNumber_change(Bonus_value) +
                              "를 획득하였습니다.");
  if (Bonus_panel_obj) Bonus_panel_obj->SetActive(false);
}
