// Reward grants by kind, the two permanent buffs, and the timed gold bonus of Mine mode.
#pragma once

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

// Declares the component that grants rewards: a caller names the kind through the enum, the actual
// grant stays private, and the bonus has its own start, view and get calls beside a current and a
// maximum cooldown value.
enum class AD_Type : int {
  Gold_Buff = 0,
  Power_Buff = 1,
  Infinite = 2,
  GoldBox = 3,
  Monster = 4,
  Rebirth = 5,
  Ticket = 6,
  Bonus = 7,
};

class Reward_manager : public Component {
 public:
  AD_Type ad_type = AD_Type::Gold_Buff;
  bool is_GoldBuff = true;
  bool is_PowerBuff = true;
  GameObject* BuffON_obj = nullptr;
  GameObject* BuffRemoved_obj = nullptr;
  float Bonus_Cool_now = 0.f;
  float Bonus_Cool_max = 120.f;
  BigNumber Bonus_value;
  TextLabel* Bonus_value_txt = nullptr;
  GameObject* Bonus_panel_obj = nullptr;

  void Awake();
  void Start();
  void LateUpdate();

  void ShowRewardAd(AD_Type type);
  void BuffPanel_Open();
  // Goes straight to Bonus_Get, with no step in between.
  void Bonus_AD_View() { Bonus_Get(); }
  void Bonus_Start();
  void Bonus_Get();

 private:
  void Reward_Get(AD_Type type);
};
