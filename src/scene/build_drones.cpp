// The five combat drones in the player's formation slots, with a body per type, a turret per
// type and grade (the laser turrets carrying their beams) and a look per grade; and the pools of
// drone shots and their impacts.
#include <string>

#include "combat/bullet.h"
#include "combat/drone.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "drones/drone_manager.h"
#include "scene/builder.h"
#include "scene/drone_looks.h"
#include "ui/motion.h"

namespace scene_build {

namespace {

using drone_looks::GradeColor;

// Legendary parts glow the most.
Color GradeGlow(int grade) { return GradeColor(grade) * (0.25f + 0.18f * float(grade)); }

// Drone models are built at this size by their parts' own scales: the beam under a laser muzzle
// keeps scale 1 (past the pop-in), since its particles are laid out in its own units.
constexpr float kModelSize = 0.95f;

MeshRenderer& Model(Scene& s, GameObject& parent, const char* name, Mesh mesh, Vec3 pos, Vec3 scale,
                    Color color) {
  return Mesh3D(s, parent, name, mesh, pos * kModelSize, scale * kModelSize, color);
}

constexpr Color kHull{0.9f, 0.9f, 0.92f, 1.f};  // tinted by the grade's hull texture
constexpr Color kDark{0.18f, 0.19f, 0.22f, 1.f};

// Bodies by type: Normal a round quadcopter, Cannon a heavy armoured box, Laser a slim capsule
// with fins. The first renderer is the hull that takes the grade's texture.
GameObject& BuildBody(Scene& s, GameObject& hover, int type) {
  GameObject& body = s.CreateObject("Body" + std::to_string(type), &hover);
  if (type == 0) {
    Model(s, body, "Hull", Mesh::Sphere, Vec3(0.f), Vec3(0.42f, 0.2f, 0.42f), kHull);
    for (int a = 0; a < 4; a++) {
      Quat turn = math::Heading(45.f + 90.f * float(a));
      Vec3 at = turn * Vec3(0.f, 0.f, 0.3f);
      Model(s, body, "Arm", Mesh::Cube, at * 0.5f, Vec3(0.05f, 0.04f, 0.3f), kDark)
          .transform()
          .SetLocalRotation(turn);
      Model(s, body, "Rotor", Mesh::Cylinder, at + Vec3(0.f, 0.05f, 0.f), Vec3(0.2f, 0.01f, 0.2f),
            Color(0.6f, 0.62f, 0.66f, 0.55f));
    }
  } else if (type == 1) {
    Model(s, body, "Hull", Mesh::Cube, Vec3(0.f), Vec3(0.5f, 0.22f, 0.46f), kHull);
    Model(s, body, "Skirt", Mesh::Cube, Vec3(0.f, -0.1f, 0.f), Vec3(0.56f, 0.06f, 0.52f), kDark);
    for (float x : {-0.3f, 0.3f}) {
      Model(s, body, "Pod", Mesh::Cylinder, Vec3(x, -0.02f, 0.f), Vec3(0.14f, 0.2f, 0.14f), kDark)
          .transform()
          .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    }
  } else {
    MeshRenderer& hull =
        Model(s, body, "Hull", Mesh::Capsule, Vec3(0.f), Vec3(0.26f, 0.26f, 0.5f), kHull);
    hull.transform().SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    for (float x : {-0.2f, 0.2f}) {
      Model(s, body, "Fin", Mesh::Cube, Vec3(x, 0.f, -0.12f), Vec3(0.16f, 0.03f, 0.22f), kDark);
    }
  }
  body.SetActive(false);
  return body;
}

// A beam under the muzzle of a laser turret: the beam object, its muzzle flash, and its hit
// effect placed in the world apart from the drone so that it stays where the beam struck.
void BuildBeam(Builder& b, GameObject& muzzle, int grade, GameObject& hits) {
  Scene& s = b.s;
  const DroneCombat& d = b.c.drone_combat;
  GameObject& o = s.CreateObject("Beam", &muzzle);
  auto& beam = o.AddComponent<Beam>();
  beam.width = 0.07f + 0.015f * float(grade);
  auto& laser = o.AddComponent<Drone_Laser>();
  laser._renderer = &beam;
  Color c = GradeColor(grade);
  laser.laserColor = Color(0.55f + 0.45f * c.r, 0.55f + 0.45f * c.g, 0.55f + 0.45f * c.b, 1.f);
  laser.laserScale = d.laser_scale;
  laser.MaxLength = d.laser_max_length;
  laser.HitOffset = d.laser_hit_offset;
  laser.Boom_layer = LayerBit(d.boom_layer);

  GameObject& flash = s.CreateObject("Flash", &o);
  auto& glow = s.CreateObject("Glow", &flash).AddComponent<ParticleBurst>();
  glow.color = Color(1.f, 1.f, 1.f, 0.9f);
  glow.colorEnd = Color(c.r, c.g, c.b, 0.f);
  glow.count = 6;
  glow.speed = 0.6f;
  glow.lifetime = 0.18f;
  glow.size = 0.16f;
  glow.gravity = 0.f;
  laser.FlashEffect = &flash;

  GameObject& hit = s.CreateObject("Hit", &hits);
  auto& sparks = s.CreateObject("Sparks", &hit).AddComponent<ParticleBurst>();
  sparks.color = laser.laserColor;
  sparks.colorEnd = Color(c.r, c.g * 0.7f, c.b, 0.f);
  sparks.count = 10 + 2 * grade;
  sparks.speed = 2.2f;
  sparks.lifetime = 0.3f;
  sparks.size = 0.1f;
  sparks.gravity = 2.f;
  laser.HitEffect = &hit;
  o.SetActive(false);
}

// Turrets by type and grade: the muzzle first (shots leave from the first child, along +z),
// then the housing (the renderer that takes the grade's texture) and the barrels.
GameObject& BuildTurret(Builder& b, GameObject& pivot, int type, int grade, GameObject& hits) {
  Scene& s = b.s;
  GameObject& turret = s.CreateObject(
      "Turret" + std::to_string(drone_kinds::PictureIndex(Drone_type(type), grade)), &pivot);
  const Color c = GradeColor(grade);
  const float g = float(grade);
  const float reach = type == 1 ? 0.42f : (type == 2 ? 0.5f : 0.36f);
  GameObject& muzzle = s.CreateObject("Muzzle", &turret);
  muzzle.transform().SetLocalPosition(Vec3(0.f, 0.f, reach + 0.02f * g) * kModelSize);
  if (type == 2) BuildBeam(b, muzzle, grade, hits);
  if (type == 0) {
    Model(s, turret, "Housing", Mesh::Cube, Vec3(0.f), Vec3(0.18f, 0.1f, 0.2f), kHull);
    Model(s, turret, "Barrel", Mesh::Cylinder, Vec3(0.f, 0.f, reach * 0.55f),
          Vec3(0.05f, reach * 0.45f, 0.05f), c)
        .transform()
        .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    if (grade >= 2) {  // twin barrels from rare up
      Model(s, turret, "Barrel2", Mesh::Cylinder, Vec3(0.07f, 0.f, reach * 0.5f),
            Vec3(0.04f, reach * 0.4f, 0.04f), c)
          .transform()
          .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    }
  } else if (type == 1) {
    Model(s, turret, "Housing", Mesh::Sphere, Vec3(0.f), Vec3(0.3f, 0.22f, 0.3f), kHull);
    Model(s, turret, "Barrel", Mesh::Cylinder, Vec3(0.f, 0.f, reach * 0.55f),
          Vec3(0.11f + 0.01f * g, reach * 0.42f, 0.11f + 0.01f * g), kDark)
        .transform()
        .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    Model(s, turret, "Band", Mesh::Cylinder, Vec3(0.f, 0.f, reach * 0.9f),
          Vec3(0.14f + 0.01f * g, 0.03f, 0.14f + 0.01f * g), c)
        .transform()
        .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
  } else {
    Model(s, turret, "Housing", Mesh::Cube, Vec3(0.f), Vec3(0.14f, 0.12f, 0.26f), kHull);
    Model(s, turret, "Emitter", Mesh::Cylinder, Vec3(0.f, 0.f, reach * 0.6f),
          Vec3(0.04f, reach * 0.4f, 0.04f), kDark)
        .transform()
        .SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
    MeshRenderer& lens =
        Model(s, turret, "Lens", Mesh::Sphere, Vec3(0.f, 0.f, reach), Vec3(0.08f + 0.01f * g), c);
    lens.emission = c;
    lens.unlit = true;
  }
  // A light on every turret in the grade's colour; brighter grades glow more.
  Model(s, turret, "Light", Mesh::Sphere, Vec3(0.f, 0.07f, -0.06f), Vec3(0.06f), c).emission =
      GradeGlow(grade);
  turret.SetActive(false);
  return turret;
}

void BuildDrone(Builder& b, Player& p, int k, GameObject& hits) {
  Scene& s = b.s;
  const DroneCombat& d = b.c.drone_combat;
  GameObject& o = s.CreateObject("Drone", p.Drons[size_t(k)]->gameObject());
  auto& drone = o.AddComponent<Drone>();
  drone.Lay_trans = p.Drone_Lays[size_t(k)];
  drone.Attack_Length = d.attack_length;
  drone.Ray_Layer = LayerBit(d.ray_layer);
  for (int g = 0; g < drone_kinds::kGradeCount; g++) {
    drone.textures.push_back(s.textures().Id("drone_hull:" + std::to_string(g)));
  }
  GameObject& hover = s.CreateObject("Hover", &o);
  hover.transform().SetLocalPosition(Vec3(0.f, d.hover_height, 0.f));
  hover.AddComponent<BounceStart>();  // a drone pops in when its slot is filled
  for (int t = 0; t < drone_kinds::kTypeCount; t++)
    drone.Base_obj.push_back(&BuildBody(s, hover, t));
  GameObject& pivot = s.CreateObject("Turret", &hover);
  pivot.transform().SetLocalPosition(Vec3(0.f, 0.16f * kModelSize, 0.f));
  drone.Turret_trans = &pivot.transform();
  // In picture order, as the drone shows them.
  for (int t = 0; t < drone_kinds::kTypeCount; t++) {
    for (int g = 0; g < drone_kinds::kGradeCount; g++)
      drone.Turret_obj.push_back(&BuildTurret(b, pivot, t, g, hits));
  }
  o.SetActive(false);
  b.g.drone_m->drone_list[size_t(k)] = &drone;
}

}  // namespace

void BuildDrones(Builder& b, Player& p) {
  // The formation rides at ray height, so the target rays run through the ores; the models
  // hover above it.
  p.Drone_trans->SetLocalPosition(Vec3(0.f, b.c.drone_combat.ray_height, 0.f));
  GameObject& hits = b.s.CreateObject("DroneHits", b.world);
  for (int k = 0; k < Drone_manager::kSlots; k++) BuildDrone(b, p, k, hits);
}

// Normal and Cannon drones fire shots; the laser's beam is its own.
constexpr int kShotSkins = drone_kinds::PictureIndex(Drone_type::Laser, 0);

void BuildDronePools(Builder& b, GameObject& root) {
  Scene& s = b.s;
  const DroneCombat& d = b.c.drone_combat;
  GameObject& bullets = s.CreateObject("DroneBullets", &root);
  FillPool(b, Objects_Type::Drone_Bullet, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("DroneBullet" + std::to_string(n), &bullets);
    auto& bullet = AddShot<Drone_Bullet>(b, o, d.bullet_speed, d.boom_layer);
    // A skin per picture of the drones that fire shots: the Normal drones' tracers, then the
    // Cannon drones' heavier shells.
    for (int skin = 0; skin < kShotSkins; skin++) {
      const int grade = skin % drone_kinds::kGradeCount;
      const bool tracer = skin < drone_kinds::kGradeCount;
      const Color c = GradeColor(grade);
      MeshRenderer& r =
          tracer ? Mesh3D(s, o, "Tracer", Mesh::Capsule, Vec3(0.f), Vec3(0.07f, 0.2f, 0.07f), c)
                 : Mesh3D(s, o, "Shell", Mesh::Sphere, Vec3(0.f),
                          Vec3(0.17f + 0.01f * float(grade)), c);
      if (tracer) r.transform().SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));  // along the flight
      r.emission = tracer ? c : c * 0.8f;
      r.unlit = true;
      r.gameObject()->SetActive(skin == 0);
      bullet.Skin_objs.push_back(r.gameObject());
    }
    return o;
  });

  GameObject& fxs = s.CreateObject("DroneImpacts", &root);
  FillPool(b, Objects_Type::Drone_FX, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("DroneImpact" + std::to_string(n), &fxs);
    auto& fx = o.AddComponent<Bullet_FX>();
    o.AddComponent<Destroy>().Destroy_Time = 0.6f;
    for (int skin = 0; skin < kShotSkins; skin++) {
      const int grade = skin % drone_kinds::kGradeCount;
      const bool shell = skin >= drone_kinds::kGradeCount;
      const Color c = GradeColor(grade);
      GameObject& look = s.CreateObject("Skin", &o);
      auto& burst = look.AddComponent<ParticleBurst>();
      burst.color = Color(0.6f + 0.4f * c.r, 0.6f + 0.4f * c.g, 0.6f + 0.4f * c.b, 1.f);
      burst.colorEnd = Color(c.r, c.g * 0.55f, c.b * 0.4f, 0.f);
      burst.count = (shell ? 22 : 10) + 2 * grade;
      burst.speed = shell ? 3.4f : 2.2f;
      burst.lifetime = shell ? 0.5f : 0.32f;
      burst.size = shell ? 0.17f : 0.1f;
      burst.gravity = shell ? 2.5f : 1.2f;
      look.SetActive(skin == 0);
      fx.Skin_objs.push_back(&look);
    }
    return o;
  });
}

}  // namespace scene_build
