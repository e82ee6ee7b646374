// The player's pooled shots: fly flat, explode on their first contact, damage everything of the
// blast layer within the radius. And their impact effect.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/physics.h"

class Bullet : public Component {
 public:
  int Weapon_num = 0;
  float Boom_Range = 1.f;
  BigNumber Damage;
  std::string Damage_str;
  float Speed = 0.f;  // scene data: the content's bullet_speed
  Rigidbody* rb = nullptr;
  std::vector<GameObject*> Skin_objs;
  bool is_Destroy = false;
  bool is_Cri = false;
  LayerMask Boom_layer = 0;
  std::array<Collider*, 100> hitColliders{};

  // Blast radius in world units for a blast size.
  static float Radius(float boom_range) { return (boom_range - 1.f) * 0.25f; }

  void Init(int Num, Vec3 Pos, Vec3 direction, const BigNumber& Dmg, float Boom,
            const std::string& Dmg_str, bool Cri);
  void OnTriggerEnter(Collider& other);

 private:
  RoutineHandle expiry_;
};

class Bullet_FX : public Component {
 public:
  std::vector<GameObject*> Skin_objs;
  int Skin_num = 0;
  void Init(Vec3 Pos, int num);
};
