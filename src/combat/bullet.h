// The player's pooled shots: fly flat, explode on their first contact, damage everything of the
// blast layer within the radius. And their impact effect, which the drones' shots share.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/physics.h"

enum class Objects_Type : int;
enum class SFX_type : int;

// A blast as it went off: where, how far it reached, and how many colliders it reached (the
// first `count` of its owner's hitColliders). Kept by each shot and beam for the console.
struct Blast {
  double time = -1.0;  // scene time; below 0 before the first
  Vec3 at{0.f};
  float radius = 0.f;
  int count = 0;
};

// What the player's shots and the drones' shots share: a pooled body that flies, expires after
// kRange units, and on its first contact damages everything of the blast layer within its radius,
// shows its impact effect and plays its sound.
class Shot : public Component {
 public:
  static constexpr float kRange = 10.f;  // world units of flight before it expires

  int Weapon_num = 0;  // the skin shown
  float Boom_Range = 1.f;
  BigNumber Damage;
  std::string Damage_str;
  float Speed = 0.f;  // scene data: the content's bullet speed
  Rigidbody* rb = nullptr;
  std::vector<GameObject*> Skin_objs;
  bool is_Destroy = false;
  bool is_Cri = false;
  LayerMask Boom_layer = 0;
  std::array<Collider*, 100> hitColliders{};

  // Blast radius in world units for a blast size.
  static float Radius(float boom_range) { return (boom_range - 1.f) * 0.25f; }

  const Blast& lastBlast() const { return blast_; }

 protected:
  // Shows skin `Num` and flies from `Pos` facing `direction` at `velocity`.
  void Launch(int Num, Vec3 Pos, Vec3 direction, Vec3 velocity, const BigNumber& Dmg, float Boom,
              const std::string& Dmg_str, bool Cri);
  // The blast where the shot is, its effect from the pool of `fx`, its `sound`; then it is gone.
  void Explode(Objects_Type fx, SFX_type sound);

 private:
  RoutineHandle expiry_;
  Blast blast_;
};

class Bullet : public Shot {
 public:
  void Init(int Num, Vec3 Pos, Vec3 direction, const BigNumber& Dmg, float Boom,
            const std::string& Dmg_str, bool Cri);
  void OnTriggerEnter(Collider& other);
};

class Bullet_FX : public Component {
 public:
  std::vector<GameObject*> Skin_objs;
  int Skin_num = 0;
  void Init(Vec3 Pos, int num);
};
