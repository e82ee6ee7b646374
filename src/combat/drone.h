// A combat drone in one of the player's slots: its look and numbers come from the drone kind
// placed there.
#pragma once

#include <string>

#include "drones/drone_manager.h"
#include "platform/big_number.h"
#include "platform/object.h"

class Drone : public Component {
 public:
  Drone_type type = Drone_type::Normal;
  int Drone_Degree = 0;
  BigNumber Damage;
  BigNumber Cri_Dmg;
  std::string Damage_str, Cri_str;
  float Max_Attack_cool = 1.f;
  float Now_Attack_cool = 0.f;
  float Boom_range = 1.f;
  float Cri_Per = 0.f;

  void Balance_Reload(int DroneDegree, int StarNum, Drone_type DroneType, const BigNumber& Dmg,
                      float AttackCool, int BoomRange);
};
