/*
 * Drives the player from two sticks, derives the combat numbers and places the drones and camera.
 * In each physics step the left stick sets the velocity, the right stick turns the body, draws the
 * aim lines and fires once the cooldown allows, and the drone rig then turns after the body.
 * Balance_reload computes the damage, cooldown and spread these steps use, so it must run again
 * after a change of weapon, upgrade or bonus. Camera_manager follows the player and switches to a
 * wider framing logic for bosses.
 */
#include "combat/player.h"

#include <algorithm>
#include <cmath>

#include "combat/bullet.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "drones/drone_manager.h"
#include "platform/scene.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"
#include "ui/motion.h"
#include "ui/sfx_manager.h"

// Registered in Awake because Drone::Start copies this pointer and does not look it up again.
void Player::Awake() { Registry(*this).player = this; }

void Player::Start() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  polling_m = game.polling_m;
  weapon_m = game.weapon_m;
  upgrade_m = game.upgrade_m;
  drone_m = game.drone_m;
  sfx = game.sfx;
  // Comes last, as it uses the managers stored above.
  Balance_reload();
}

Vec3 Player::StickToWorld(Vec2 reading) const {
  return Camera_trans->rotation() * Vec3(reading.x, 0.f, reading.y);
}

// Outside play the player is stopped and nothing else advances, including the cooldown.
void Player::FixedUpdate() {
  float dt = scene().time().fixedDeltaTime;
  if (!gamemanager->is_gaming) {
    rb->velocity = Vec3(0.f);
    return;
  }
  Vec2 left = Left_Joystick->value();
  if (glm::dot(left, left) < kReleased) {
    rb->velocity = Vec3(0.f);
    if (Move_anim) Move_anim->SetBool("Run", false);
  } else {
    Vec3 d = StickToWorld(left);  // not normalised: a half-tilted stick moves at half speed
    // The velocity is scaled by the step length: a Move_Speed of 150 with 0.02 s steps gives 3
    // units per second at full tilt.
    rb->velocity = d * Move_Speed * dt;
    Skin_trans->SetRotation(math::LookRotation(d));
    if (Move_anim) Move_anim->SetBool("Run", true);
  }
  Now_Attack_cool += dt;
  Vec2 right = Right_Joystick->value();
  if (glm::dot(right, right) < kReleased) {
    Line_obj->SetActive(false);
  } else {
    // Overrides the facing set by movement, so the player can run one way and aim another. It must
    // come before Fire, which shoots along the body's forward direction.
    Skin_trans->SetRotation(math::LookRotation(StickToWorld(right)));
    Aim_Lines();
    if (Now_Attack_cool + kCoolSlack >= Max_Attack_cool) {
      Now_Attack_cool = 0.f;
      Fire();
    }
  }
  Turn_Drones(dt);
}

// Accuracy is the full width of the spread in degrees, so smaller is tighter: 20 lets a shot stray
// up to 10 degrees to either side.
void Player::Fire() {
  if (shoot_bounce) shoot_bounce->Bounce_Start();
  EngineRandom& rng = scene().random();
  float a = rng.Range(-Accuracy / 2.f, Accuracy / 2.f);
  Vec3 dir = math::Heading(a) * Skin_trans->forward();
  bool cri = rng.Range(0.f, 1.f) <= Cri_Per;
  GameObject* o = polling_m->Object_Polling(Objects_Type::Bullet);
  if (Bullet* bullet = o ? o->GetComponent<Bullet>() : nullptr) {
    bullet->Init(Weapon_num, Shoot_trans->position(), dir, cri ? Cri_Dmg : Damage, Boom_range,
                 cri ? Cri_str : Damage_str, cri);
  }
  // Counted and heard even if the pool had no bullet to give.
  shots_fired_++;
  sfx->Play(SFX_type::Gun);
}

void Player::Aim_Lines() {
  Line_obj->SetActive(true);
  Weapon_trans->SetLocalEulerAngles(Vec3(0.f, 0.f, -180.f));
  Transform& lines = Line_obj->transform();
  lines.SetPosition(Shoot_trans->position());
  // Only the muzzle's heading: the lines lie flat whatever the weapon's pose.
  Vec3 x_axis = Shoot_trans->right();
  // The lines run along their own x axis, a quarter turn from their forward direction, so 90
  // degrees come off to lay them along the muzzle's x axis.
  lines.SetRotation(math::Heading(math::HeadingOf(Vec3(x_axis.x, 0.f, x_axis.z)) - 90.f));
  for (AimLine* line : {Left_Line, Right_Line}) {
    RaycastHit hit;
    Vec3 dir = line->transform().right();
    bool blocked =
        scene().physics().Raycast(Shoot_trans->position(), dir, Attack_Length, Ray_Layer, hit);
    // The end point is local to the line, so the hit distance alone shortens it at an obstacle.
    line->endPoint = Vec3(blocked ? hit.distance : Attack_Length, 0.f, 0.f);
  }
}

// Closes a fraction dt x Drone_rotSpeed of the remaining angle in each step, going the short way
// round. From 350 to 10 degrees the difference is +20, so a fraction of 0.1 moves the rig to 352.
void Player::Turn_Drones(float dt) {
  float t = Skin_trans->localEulerAngles().y;
  Vec3 e = Drone_trans->localEulerAngles();
  float c = e.y + math::DeltaAngle(e.y, t) * dt * Drone_rotSpeed;
  Drone_trans->SetLocalEulerAngles(Vec3(e.x, c, e.z));
}

void Player::Balance_reload() {
  // Hides the old weapon while Weapon_num still refers to it.
  if (Weapon_num < int(Weapon_objs.size())) Weapon_objs[Weapon_num]->SetActive(false);
  Weapon_num = weapon_m->Selected_num;
  if (Weapon_num < int(Weapon_objs.size())) {
    Weapon_objs[Weapon_num]->SetActive(true);
    Shoot_trans = Weapon_objs[Weapon_num]->transform().GetChild(0);
  }
  const Inforce_manager& inforce = *Registry(*this).inforce_m;
  const Weapon_array& weapon = weapon_m->weapons[weapon_m->Selected_num];

  BigNumber dmg = upgrade_m->Power_balance[upgrade_m->Upgrade_list[0].Lv] *
                  weapon_m->Damage_return(weapon_m->Selected_num);
  dmg = dmg * BigNumber(100 + inforce.Value_return(Inforce_Type::Power));
  dmg = dmg / BigNumber(100);
  // The buff triples the damage after the percentage bonus, and the critical damage below inherits
  // it.
  if (Registry(*this).reward_m->is_PowerBuff) dmg = dmg * BigNumber(3);
  // The fraction goes before the text and the critical damage are derived, so both start from the
  // same whole number.
  dmg.DiscardDecimal();
  Damage = dmg;
  Damage_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Damage));
  Cri_Dmg = Damage * BigNumber(100 + inforce.Value_return(Inforce_Type::CriDmg)) / BigNumber(100);
  Cri_str = Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(Cri_Dmg));
  Cri_Per = float(inforce.Value_return(Inforce_Type::Cri)) / 100.f;

  Max_Attack_cool = weapon.Attack_Cool * upgrade_m->Speed_balance[upgrade_m->Upgrade_list[1].Lv];
  // Attack speed divides the cooldown: 0.6 s with a bonus of 50 becomes 0.6 / 150 x 100 = 0.4 s.
  Max_Attack_cool =
      Max_Attack_cool / float(100 + inforce.Value_return(Inforce_Type::AtkSpeed)) * 100.f;
  // Faster weapons spread wider: a cooldown of 0.4 s gives 20 degrees and 1 s gives 5. The aim
  // lines below open by half of this on each side, matching the range Fire draws from.
  Accuracy = 30.f - 25.f * Max_Attack_cool;
  Boom_range = float(weapon.Boom_Range);

  Left_Line->transform().SetLocalRotation(math::Heading(-Accuracy / 2.f));
  Right_Line->transform().SetLocalRotation(math::Heading(Accuracy / 2.f));
  sight_cone->angle = std::trunc(Accuracy);
  sight_cone->distance = Attack_Length;

  // 150 is the speed without a bonus; a bonus of 20 gives 180.
  Move_Speed = float(100 + inforce.Value_return(Inforce_Type::Speed)) * 150.f / 100.f;
  // The drones' damage follows the player's share, and their share of the rating follows their
  // damage: rate the player, reload the drones, then rate again with the drones' fresh values.
  gamemanager->Power_reload();
  drone_m->Drone_reload();
  gamemanager->Power_reload();
}

// Clears the velocity so that the old movement does not carry on from the new place.
void Player::Warp(Vec3 Pos) {
  transform().SetPosition(Pos);
  rb->velocity = Vec3(0.f);
}

void Player::Drone_trans_reload() {
  // The drone collection may lay out its drones before this player has started.
  const Drone_manager* drone_m = Registry(*this).drone_m;
  int n = drone_m->Selected_Gasu_return();
  if (n == 0) return;
  // Centres the fan behind the player, 45 degrees between neighbours: three drones stand at -45, 0
  // and 45 degrees.
  float theta = -22.5f * float(n - 1);
  int slots = std::min(int(Drons.size()), int(drone_m->Selected_Item.size()));
  for (int k = 0; k < slots; k++) {
    // An empty slot takes no angle, so the placed drones stay evenly spaced.
    if (drone_m->Selected_Item[size_t(k)].type == Drone_type::Null) continue;
    float r = theta * math::kDeg2Rad;
    Drons[k]->SetLocalPosition(Vec3(2.f * std::sin(r), 0.f, -2.f * std::cos(r)));
    // The ray origin gets half the drone's sideways offset and no offset backwards.
    Drone_Lays[k]->SetLocalPosition(Vec3(std::sin(r), 0.f, 0.f));
    theta += 45.f;
  }
}

void Camera_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  if (Eye_trans) {
    // Remembers the normal view so that Update can restore it after a boss fight.
    eye_position_ = Eye_trans->localPosition();
    eye_rotation_ = Eye_trans->localRotation();
  }
}

void Camera_manager::Update() {
  const bool boss = gamemanager->gameMode == GameMode::Boss && Boss_trans;
  Vec3 p = Player_trans->position();
  // Centres on the midpoint between the two: a player at z = 0 and a boss at z = 10 give z = 5.
  if (boss) p = (p + Boss_trans->position()) * 0.5f;
  transform().SetPosition(p);
  // The position above is set in every frame, but the eye moves only when the view changes between
  // normal and boss.
  if (!Eye_trans || boss == boss_view_) return;
  boss_view_ = boss;
  if (boss) {
    Eye_trans->SetLocalPosition(Boss_eye);
    Eye_trans->SetLocalRotation(math::LookRotation(Boss_look - Boss_eye));
  } else {
    Eye_trans->SetLocalPosition(eye_position_);
    Eye_trans->SetLocalRotation(eye_rotation_);
  }
}
