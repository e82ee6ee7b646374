/*
 * Balance_Reload sets a drone's numbers and picks its models, muzzle and beam. From then on
 * FixedUpdate runs the cooldown while the player aims and calls Attack, which searches for a
 * target with rays and fires either a pooled shot or the beam. The beam casts its own ray, both to
 * redraw itself and to place its blast. Start must have run before FixedUpdate, since it fetches
 * the managers used there.
 */
#include "combat/drone.h"

#include <cmath>

#include "combat/bullet.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "progression/inforce_manager.h"
#include "ui/sfx_manager.h"

namespace {

// Visits the whole list, so it needs no remembered index; an index out of range hides everything.
void ShowOnly(std::vector<GameObject*>& objects, int index) {
  for (int i = 0; i < int(objects.size()); i++) objects[size_t(i)]->SetActive(i == index);
}

// Restarts a burst: bursts start when their object becomes active.
void Play(ParticleBurst& burst) {
  burst.gameObject()->SetActive(false);
  burst.gameObject()->SetActive(true);
}

// A burst counts as playing while its object is active and its age is below its lifetime.
bool Playing(const ParticleBurst& burst) {
  return burst.isActiveAndEnabled() &&
         burst.scene().time().time - burst.startTime() < double(burst.lifetime);
}

}  // namespace

// --- Drone_Bullet -------------------------------------------------------------------------------

void Drone_Bullet::Init(int Num, Vec3 Pos, Vec3 forward, const BigNumber& Dmg, float Boom,
                        const std::string& Dmg_str, bool Cri) {
  // Keeps the vertical part of the muzzle's direction, so unlike Bullet this shot can climb or
  // sink.
  Launch(Num, Pos, forward, forward * Speed, Dmg, Boom, Dmg_str, Cri);
}

void Drone_Bullet::OnTriggerEnter(Collider&) {
  // The skins follow the pictures: the Normal drones' first.
  Explode(Objects_Type::Drone_FX,
          Weapon_num < drone_kinds::kGradeCount ? SFX_type::Drone_Normal : SFX_type::Drone_Cannon);
}

// --- Drone_Laser --------------------------------------------------------------------------------

int Drone_Laser::ParticleCount(float distance, float laser_scale) {
  // Rounds to nearest, then adds one if that went down: 4.4 at scale 1 gives q = 2.2, n = 2 and so
  // 3 particles, while 5 gives q = 2.5, n = 3 and stays at 3.
  const float q = distance / (2.f * laser_scale);
  const float n = std::round(q);
  return int(n) + (q > n ? 1 : 0);
}

void Drone_Laser::Awake() {
  if (!_renderer) _renderer = gameObject()->GetComponent<Beam>();
  // Looks at the root and its direct children only; a burst nested deeper is not found.
  auto collect = [](GameObject* root, std::vector<ParticleBurst*>& out) {
    if (!root) return;
    if (auto* b = root->GetComponent<ParticleBurst>()) out.push_back(b);
    for (Transform* child : root->transform().children()) {
      if (auto* b = child->gameObject()->GetComponent<ParticleBurst>()) out.push_back(b);
    }
  };
  Flash.clear();
  Hit.clear();
  collect(FlashEffect, Flash);
  collect(HitEffect, Hit);
}

// The beam's start follows the object even when the ray meets nothing; `hit` is to be used only
// after a true result.
bool Drone_Laser::Cast(RaycastHit& hit) {
  Vec3 start = transform().position();
  if (_renderer) _renderer->startPoint = start;
  return scene().physics().Raycast(start, transform().forward(), MaxLength, Boom_layer, hit);
}

// On a miss the particles, length and end point of the last hit stay as they were.
void Drone_Laser::Reload() {
  RaycastHit hit;
  if (!Cast(hit)) return;
  particleCount = ParticleCount(hit.distance, laserScale);
  // particleCount keeps the full number, but no more than the arrays hold are written and drawn.
  const int stored = std::min(particleCount, Beam::kMaxParticles);
  const float step = 2.f * laserScale;
  for (int i = 0; i < stored; i++) {
    // Particles stand one step apart along z from 0: at scale 0.5 the step is 1, so particle 3 is
    // at z = 3.
    particlesPositions[size_t(i)] = Vec3(0.f, 0.f, step * float(i));
    particles[size_t(i)] = {particlesPositions[size_t(i)], Vec3(0.001f, 0.001f, step), laserColor};
  }
  if (!_renderer) return;
  _renderer->SetParticles(particles.data(), stored);
  _renderer->distance = hit.distance;
  _renderer->endPoint = hit.point;
  _renderer->color = laserColor;
}

void Drone_Laser::Attack(const BigNumber& Dmg, const std::string& Dmg_str, float BoomRange,
                         Collider* /*enemy: the beam finds its own*/, bool is_Cri) {
  RaycastHit hit;
  if (!Cast(hit)) return;
  if (!Hit.empty()) {
    // The effect stands HitOffset off the surface along its normal and faces back to the hit
    // point.
    HitEffect->transform().SetPosition(hit.point + hit.normal * HitOffset);
    HitEffect->transform().LookAt(hit.point);
    for (ParticleBurst* b : Hit) Play(*b);
    for (ParticleBurst* b : Flash) {
      // A flash still running is left to finish, whereas the hit bursts restart with each attack.
      if (!Playing(*b)) Play(*b);
    }
  }
  const float radius = Shot::Radius(BoomRange);
  int count = scene().physics().OverlapSphere(hit.point, radius, hitColliders, Boom_layer);
  blast_ = {scene().time().time, hit.point, radius, count};
  Registry(*this).gamemanager->Damage_Collider_list(hitColliders, count, Dmg, Dmg_str, is_Cri);
}

// --- Drone --------------------------------------------------------------------------------------

void Drone::Start() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  polling_m = game.polling_m;
  player = game.player;
  sfx = game.sfx;
}

// Both damage texts are made here once, so that firing only has to pick one. Call it again when
// the critical upgrades change, as their values are copied.
void Drone::Balance_Reload(int DroneDegree, int /*StarNum: already in the numbers*/,
                           Drone_type DroneType, const BigNumber& Dmg, float AttackCool,
                           int BoomRange) {
  type = DroneType;
  Drone_Degree = DroneDegree;
  const Inforce_manager& inforce = *Registry(*this).inforce_m;
  Damage = Dmg;
  Damage_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Damage));
  // The upgrade is a percentage on top of the full damage: Damage 200 with a value of 50 gives 200
  // x 150 / 100 = 300.
  Cri_Dmg = Damage * BigNumber(inforce.Value_return(Inforce_Type::CriDmg) + 100) / BigNumber(100);
  Cri_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Cri_Dmg));
  Max_Attack_cool = AttackCool;
  Boom_range = float(BoomRange);
  // From percent to the 0 to 1 scale of the draw: 25 becomes 0.25.
  Cri_Per = float(inforce.Value_return(Inforce_Type::Cri)) / 100.f;
  Model_reload();
}

void Drone::Model_reload() {
  const int t = int(type);
  ShowOnly(Base_obj, t);
  const int turret = drone_kinds::PictureIndex(type, Drone_Degree);
  ShowOnly(Turret_obj, turret);
  if (t >= 0 && t < int(Base_obj.size()))
    drone_mesh = Base_obj[size_t(t)]->GetComponentInChildren<MeshRenderer>();
  if (turret >= 0 && turret < int(Turret_obj.size())) {
    Transform& model = Turret_obj[size_t(turret)]->transform();
    // The muzzle is the turret model's first child.
    if (model.childCount() > 0) Shoot_trans = model.GetChild(0);
    Turret_mesh = model.gameObject()->GetComponentInChildren<MeshRenderer>();
  }
  // Another kind's beam stays behind with its turret.
  if (laser) laser->gameObject()->SetActive(false);
  // Cleared first, so that a drone of another type, or a turret with no beam, doesn't keep the old
  // one.
  laser = nullptr;
  if (type == Drone_type::Laser && turret < int(Turret_obj.size()) && Shoot_trans &&
      Shoot_trans->childCount() > 0) {
    // The beam hangs as the first child of the muzzle, which is why the muzzle has to be found
    // before it.
    laser = Shoot_trans->GetChild(0)->gameObject()->GetComponent<Drone_Laser>();
  }
  if (Drone_Degree >= 0 && Drone_Degree < int(textures.size())) {
    for (MeshRenderer* r : {drone_mesh, Turret_mesh}) {
      if (r) r->texture = textures[size_t(Drone_Degree)];
    }
  }
}

void Drone::FixedUpdate() {
  if (!gamemanager->is_gaming) return;
  // The cooldown also fills while the stick is released, so a rested drone can fire on the first
  // step of aiming.
  Now_Attack_cool += scene().time().fixedDeltaTime;
  Vec2 aim = player->Right_Joystick->value();
  if (glm::dot(aim, aim) < Player::kReleased) {
    if (laser) laser->gameObject()->SetActive(false);
    return;
  }
  // Between attacks the turret keeps following the last target, unless that has been deactivated.
  if (enemyColl && enemyColl->gameObject()->activeInHierarchy())
    Turret_trans->LookAt(TargetPoint());
  // The same float slack as the player's: a cooldown of a whole number of steps is not a step
  // late.
  if (Now_Attack_cool + Player::kCoolSlack >= Max_Attack_cool) {
    // Starts from zero before the search, so an attack that finds no target costs a full cooldown
    // too.
    Now_Attack_cool = 0.f;
    Attack();
  }
}

bool Drone::Cast(Vec3 origin, Vec3 dir) {
  return scene().physics().Raycast(origin, dir, rayDistance, Ray_Layer, hit);
}

Collider* Drone::TryRaycast() {
  // Forgets the last result first, so a failed search reads as not found.
  last_ray_ = {};
  rayDistance = Attack_Length;
  forward = Lay_trans->forward();
  if (Cast(Lay_trans->position(), forward)) return Found(0.f);
  // A negative maxAngle turns the fan off, leaving the straight ray alone.
  if (maxAngle < 0.f) return nullptr;
  const Vec3 from = transform().position();
  currentAngle = 0.f;
  // Rays go out in pairs at +1, -1, +2, -2 degrees and so on, and the first hit wins, so targets
  // near the middle are preferred over closer ones further out. The limit is tested after a pair
  // is cast: with maxAngle 10 and a step of 1 the last pair is at 11 degrees.
  do {
    currentAngle += angleIncrement;
    angledForwardPos = math::Heading(currentAngle) * forward;
    if (Cast(from, angledForwardPos)) return Found(currentAngle);
    angledForwardNeg = math::Heading(-currentAngle) * forward;
    if (Cast(from, angledForwardNeg)) return Found(-currentAngle);
  } while (currentAngle <= maxAngle);
  return nullptr;
}

// Relies on `hit` still holding the ray that Cast has just reported as a hit.
Collider* Drone::Found(float angle) {
  last_ray_ = {true, angle, hit.point};
  return hit.collider;
}

void Drone::Attack() {
  enemyColl = TryRaycast();
  if (!enemyColl) {
    if (laser) laser->gameObject()->SetActive(false);
    return;
  }
  // Drawn only once a target is found, so an empty search uses up no random number.
  const bool cri = IsCritical(scene().random().Range(0.f, 1.f), Cri_Per);
  Turret_trans->LookAt(TargetPoint());
  const BigNumber& dmg = cri ? Cri_Dmg : Damage;
  const std::string& str = cri ? Cri_str : Damage_str;
  if (type == Drone_type::Laser) {
    if (!laser) return;
    laser->Attack(dmg, str, Boom_range, enemyColl, cri);
    // Stays visible between attacks, until a search fails, the stick is released or the model
    // changes.
    laser->gameObject()->SetActive(true);
    beams_fired_++;
    return;
  }
  GameObject* o = polling_m->Object_Polling(Objects_Type::Drone_Bullet);
  bullet = o ? o->GetComponent<Drone_Bullet>() : nullptr;
  if (bullet) {
    // The picture index serves as the skin number, from which the shot later also picks its impact
    // sound.
    bullet->Init(drone_kinds::PictureIndex(type, Drone_Degree), Shoot_trans->position(),
                 Shoot_trans->forward(), dmg, Boom_range, str, cri);
  }
  shots_fired_++;
  sfx->Play(type == Drone_type::Normal ? SFX_type::Drone_Normal : SFX_type::Drone_Cannon);
}
