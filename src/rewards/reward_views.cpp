/*
 * Eases an unclaimed offer through a repeating beat and turns an end panel from offer into
 * receipt. OnEnable and Update both go through Pose, so a restart and a running beat share one
 * mapping to scale and opacity. Paid fills its labels before showing them, then builds the alert
 * from the same gold text.
 */
#include "rewards/reward_views.h"

#include <cmath>
#include <string>

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "ui/ui_manager.h"

void Offer_Pulse::OnEnable() {
  time = 0.f;
  Pose(0.f);
}

void Offer_Pulse::Update() {
  // Wrapping keeps the phase below one Period however long the offer shows; Period must not be
  // zero.
  time = std::fmod(time + scene().time().deltaTime, Period);
  // A smooth beat that rests at 0 and peaks halfway through the period.
  Pose(0.5f - 0.5f * std::cos(time / Period * 6.2831853f));
}

void Offer_Pulse::Pose(float beat) {
  if (Button_trans) Button_trans->SetLocalScale(Vec3(1.f + Grow * beat));
  if (Glow_img) {
    Glow_img->color.a = Glow_min + (Glow_max - Glow_min) * beat;
    Glow_img->transform().SetLocalScale(Vec3(0.9f + 0.2f * beat));
  }
}

void Triple_Bonus::Offer() {
  if (Offer_obj) Offer_obj->SetActive(true);
  if (Paid_obj) Paid_obj->SetActive(false);
}

void Triple_Bonus::Paid(const BigNumber& gold, int dia) {
  std::string gold_text = Gamemanager::BigNumber_change(gold);
  if (PaidGold_txt) PaidGold_txt->SetText("<sprite=0>" + gold_text);
  if (PaidDia_txt) PaidDia_txt->SetText("<sprite=1>" + std::to_string(dia));
  if (Offer_obj) Offer_obj->SetActive(false);
  if (Paid_obj) Paid_obj->SetActive(true);
  std::string said = "보상 3배로 <sprite=0>" + gold_text;
  // A panel without a dia label leaves dia out of the alert too.
  if (PaidDia_txt) said += ", <sprite=1>" + std::to_string(dia);
  if (UI_manager* ui = Registry(*this).ui_m) ui->Alert(said + "를 획득하였습니다.");
}
