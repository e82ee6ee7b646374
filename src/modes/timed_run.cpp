/*
 * Supplies the steps that timed modes share: starting and leaving a run, counting its clock down,
 * and offering and paying the end bonus. A mode calls Run_Begin and Clock_Start on entry, then
 * Clock_Step and Clock_reload at each fixed step, and decides itself what running out of time
 * means.
 */
#include "modes/timed_run.h"

#include "core/gamemanager.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "rewards/reward_views.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

namespace run_bonus {

void Offer(GameObject* button, Triple_Bonus* view, TextLabel* gold_txt, TextLabel* dia_txt,
           const BigNumber& gold, int dia) {
  if (gold_txt) gold_txt->SetText(Gamemanager::BigNumber_change(gold * BigNumber(kTimes)));
  if (dia_txt) dia_txt->SetText(std::to_string(dia * kTimes));
  if (button) button->SetActive(true);
  if (view) view->Offer();
}

bool Take(GameObject* button, Triple_Bonus* view, Gamemanager& gm, const BigNumber& gold, int dia) {
  // The button's active state is the record of the offer, so it is switched off before anything is
  // paid.
  if (button && !button->activeSelf()) return false;
  if (button) button->SetActive(false);
  const BigNumber gold_before = gm.Gold;
  const int dia_before = gm.Dia;
  gm.Get_RealGold(gold * BigNumber(kTimes));
  gm.Get_Dia(dia * kTimes);
  if (view) view->Paid(gm.Gold - gold_before, gm.Dia - dia_before);
  return true;
}

}  // namespace run_bonus

void TimedRun::Run_Begin(GameMode mode) {
  gamemanager->is_gaming = true;
  gamemanager->GameMode_Change(mode);
}

void TimedRun::Run_ExitToMine() {
  Script_manager& game = Registry(*this);
  game.ui_m->Popup_Close();
  game.mine_m->Game_Enter(game.mine_m->Stage_num);
}

void TimedRun::Clock_Start() {
  TimeLimit_now = TimeLimit_max;
  Clock_reload();
}

// The time is not held at zero: 0.01 left and a step of 0.02 give -0.01 and true.
bool TimedRun::Clock_Step() {
  TimeLimit_now -= scene().time().fixedDeltaTime;
  return TimeLimit_now <= 0.f;
}

void TimedRun::Clock_reload() {
  if (Limit_Slider) Limit_Slider->SetFill(TimeLimit_now / TimeLimit_max);
  if (TimeLimit_txt) TimeLimit_txt->SetText(Clock_text());
}

std::string TimedRun::Clock_text() const { return FloatToTime(TimeLimit_now); }
