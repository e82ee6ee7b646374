#include "combat/drone.h"

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "progression/inforce_manager.h"

void Drone::Balance_Reload(int DroneDegree, int /*StarNum: already in the numbers*/,
                           Drone_type DroneType, const BigNumber& Dmg, float AttackCool,
                           int BoomRange) {
  type = DroneType;
  Drone_Degree = DroneDegree;
  const Inforce_manager& inforce = *Registry(*this).inforce_m;
  Damage = Dmg;
  Damage_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Damage));
  Cri_Dmg = Damage * BigNumber(inforce.Value_return(Inforce_Type::CriDmg) + 100) / BigNumber(100);
  Cri_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Cri_Dmg));
  Max_Attack_cool = AttackCool;
  Boom_range = float(BoomRange);
  Cri_Per = float(inforce.Value_return(Inforce_Type::Cri)) / 100.f;
}
