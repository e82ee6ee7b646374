// A combat drone in one of the player's slots: its look and numbers come from the drone kind
// placed there. While the player aims it turns its turret, finds a target with a straight ray
// and a fan of rays, and fires: Normal and Cannon drones launch a pooled Drone_Bullet, Laser
// drones a beam (Drone_Laser) whose end point explodes. Every hit is area damage.
// Degree = grade (0..4), Boom = blast size, Cri = critical, Lay = the straight ray's origin.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "combat/bullet.h"
#include "drones/drone_manager.h"
#include "platform/big_number.h"
#include "platform/physics.h"
#include "platform/render.h"

class Gamemanager;
class Polling_manager;
class Player;
class SFX_manager;
class Drone_Laser;

// A drone's shot: flies along the muzzle's direction and explodes on its first contact. Its skin
// (Weapon_num) is its drone's picture: grade + 5 x type.
class Drone_Bullet : public Shot {
 public:
  void Init(int Num, Vec3 Pos, Vec3 forward, const BigNumber& Dmg, float Boom,
            const std::string& Dmg_str, bool Cri);
  void OnTriggerEnter(Collider& other);
};

// The beam of a Laser drone. Its object is the beam: shown after an attack that found a target.
// `_renderer` carries both the beam's shader values and its particles.
class Drone_Laser : public Component {
 public:
  Beam* _renderer = nullptr;
  float laserScale = 1.f;
  Color laserColor{1.f, 1.f, 1.f, 1.f};
  GameObject* HitEffect = nullptr;
  GameObject* FlashEffect = nullptr;
  float HitOffset = 0.f;  // scene data, as MaxLength
  float MaxLength = 0.f;
  std::vector<ParticleBurst*> Flash, Hit;  // found under FlashEffect and HitEffect
  int particleCount = 0;
  std::array<Beam::Particle, Beam::kMaxParticles> particles{};
  std::array<Vec3, Beam::kMaxParticles> particlesPositions{};
  LayerMask Boom_layer = 0;
  std::array<Collider*, 100> hitColliders{};

  // Particles for a beam `distance` long: the quotient d / (2 x scale), rounded up.
  static int ParticleCount(float distance, float laser_scale);

  void Awake();
  void Update() { Reload(); }
  // Redraws the beam up to what its ray meets.
  void Reload();
  // The beam finds its own hit point; `enemy` is not used.
  void Attack(const BigNumber& Dmg, const std::string& Dmg_str, float BoomRange, Collider* enemy,
              bool is_Cri);

  const Blast& lastBlast() const { return blast_; }

 private:
  bool Cast(RaycastHit& hit);

  Blast blast_;
};

class Drone : public Component {
 public:
  Drone_type type = Drone_type::Normal;
  int Drone_Degree = 0;
  BigNumber Damage;
  BigNumber Cri_Dmg;
  std::string Damage_str, Cri_str;
  float Max_Attack_cool = 1.f;
  float Now_Attack_cool = 0.f;
  float Attack_Length = 0.f;  // scene data
  float Boom_range = 1.f;
  float Cri_Per = 0.f;
  Transform* Turret_trans = nullptr;
  Transform* Shoot_trans = nullptr;
  Transform* Lay_trans = nullptr;
  MeshRenderer* drone_mesh = nullptr;
  MeshRenderer* Turret_mesh = nullptr;
  std::vector<TextureId> textures;      // body texture per grade
  std::vector<GameObject*> Base_obj;    // body model per type
  std::vector<GameObject*> Turret_obj;  // turret model per (type, grade): grade + 5 x type
  Drone_Laser* laser = nullptr;
  Collider* enemyColl = nullptr;
  Drone_Bullet* bullet = nullptr;
  float maxAngle = 10.f;
  float angleIncrement = 1.f;
  RaycastHit hit;
  float currentAngle = 0.f;
  float rayDistance = 0.f;
  Vec3 forward{0.f, 0.f, 1.f};
  Vec3 angledForwardPos{0.f}, angledForwardNeg{0.f};
  LayerMask Ray_Layer = 0;

  // A draw r in [0, 1] makes a critical hit when r <= Cri_Per: a chance of 0 still takes a draw
  // of exactly 0.
  static bool IsCritical(float draw, float cri_per) { return draw <= cri_per; }

  void Start();
  void FixedUpdate();
  void Balance_Reload(int DroneDegree, int StarNum, Drone_type DroneType, const BigNumber& Dmg,
                      float AttackCool, int BoomRange);
  // The target ahead: the straight ray from Lay_trans, then the fan from this drone.
  Collider* TryRaycast();
  void Attack();

  // The last target search: whether it found a target, and along which ray: 0 degrees is the
  // straight ray from Lay_trans, a fan ray is the angle it is turned by (positive side first).
  struct TargetRay {
    bool found = false;
    float angle = 0.f;
    Vec3 point{0.f};
  };
  const TargetRay& lastRay() const { return last_ray_; }
  int shotsFired() const { return shots_fired_; }
  int beamsFired() const { return beams_fired_; }

 private:
  // The kind's model shown (body, turret and grade texture), and the muzzle and beam it fires
  // from.
  void Model_reload();
  bool Cast(Vec3 origin, Vec3 dir);
  // The search's hit, along the ray turned by `angle`.
  Collider* Found(float angle);
  Vec3 TargetPoint() const { return enemyColl->bounds().center(); }

  Gamemanager* gamemanager = nullptr;
  Polling_manager* polling_m = nullptr;
  Player* player = nullptr;
  SFX_manager* sfx = nullptr;
  int shots_fired_ = 0;
  int beams_fired_ = 0;
  TargetRay last_ray_;
};
