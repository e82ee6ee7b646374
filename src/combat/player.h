// The armed character: moves with the left stick, turns and fires with the right, shows the
// spread while aiming, carries the drone formation, and derives its combat values in one place
// (Balance_reload). Also the camera rig that follows it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/widgets.h"

class Gamemanager;
class Polling_manager;
class Weapon_manager;
class Upgrade_manager;
class Drone_manager;
class SFX_manager;
class Shoot_Bounce;

class Player : public Component {
 public:
  static constexpr float kReleased = 1e-10f;  // squared stick reading below this: released
  // Summed float steps fall a hair short of a cooldown that is a whole number of steps (thirty
  // steps of 0.02 s add up to 0.59999996 s); without this slack such a weapon fires a step late.
  static constexpr float kCoolSlack = 1e-4f;

  BigNumber Damage;
  BigNumber Cri_Dmg;
  std::string Damage_str, Cri_str;
  float Move_Speed = 150.f;
  float Max_Attack_cool = 1.f;
  float Now_Attack_cool = 0.f;
  float Attack_Length = 0.f;  // scene data
  float Accuracy = 5.f;
  float Boom_range = 1.f;
  float Cri_Per = 0.f;
  int Weapon_num = 0;
  std::vector<GameObject*> Weapon_objs;
  VirtualJoystick* Left_Joystick = nullptr;
  VirtualJoystick* Right_Joystick = nullptr;
  Animator* Move_anim = nullptr;
  Shoot_Bounce* shoot_bounce = nullptr;
  Rigidbody* rb = nullptr;
  Transform* Skin_trans = nullptr;
  Transform* Weapon_trans = nullptr;
  Transform* Shoot_trans = nullptr;
  Transform* Drone_trans = nullptr;
  float Drone_rotSpeed = 5.f;
  Transform* Camera_trans = nullptr;
  GameObject* Line_obj = nullptr;
  SightCone* sight_cone = nullptr;
  AimLine* Left_Line = nullptr;
  AimLine* Right_Line = nullptr;
  LayerMask Ray_Layer = 0;
  std::array<Transform*, 5> Drons{};
  std::array<Transform*, 5> Drone_Lays{};

  void Awake();
  void Start();
  void FixedUpdate();

  void Balance_reload();
  void Warp(Vec3 Pos);
  void Drone_trans_reload();
  // World direction of a stick reading, turned by the camera rig's orientation.
  Vec3 StickToWorld(Vec2 reading) const;

  int shotsFired() const { return shots_fired_; }

 private:
  void Fire();
  void Aim_Lines();
  void Turn_Drones(float dt);

  Gamemanager* gamemanager = nullptr;
  Polling_manager* polling_m = nullptr;
  Weapon_manager* weapon_m = nullptr;
  Upgrade_manager* upgrade_m = nullptr;
  Drone_manager* drone_m = nullptr;
  SFX_manager* sfx = nullptr;
  int shots_fired_ = 0;
};

class Camera_manager : public Component {
 public:
  Transform* Player_trans = nullptr;
  Transform* Boss_trans = nullptr;
  Gamemanager* gamemanager = nullptr;
  // The camera under the rig, and where it stands and looks in Boss mode (rig space): the rig
  // sits halfway between the player and the boss there, so the view widens to keep both in it.
  Transform* Eye_trans = nullptr;
  Vec3 Boss_eye{0.f}, Boss_look{0.f};

  void Start();
  void Update();

 private:
  Vec3 eye_position_{0.f};
  Quat eye_rotation_{1.f, 0.f, 0.f, 0.f};
  bool boss_view_ = false;
};
