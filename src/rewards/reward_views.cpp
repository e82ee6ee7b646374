#include "rewards/reward_views.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/widgets.h"

void Offer_Pulse::OnEnable() {
  time = 0.f;
  Pose(0.f);
}

void Offer_Pulse::Update() {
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
