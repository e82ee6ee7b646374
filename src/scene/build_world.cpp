// The world: one root per mode, the chunk pool with its ore blocks, the player with its weapon
// models, aim lines and drone formation, the camera rig and the light, and the object pools.
#include <cmath>

#include "combat/bullet.h"
#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace scene_build {

// Builds the playable world: collision rules, a hidden root for each mode that has a world, the
// ore chunks, the player, the camera, and the pools of shots, effects and sounds. BuildWorld
// creates the roots before the chunks that hang from one of them, and the player before the drones
// and the camera that need it. BuildPools sizes the shared pool list, so it has to run before any
// other builder fills a pool. Finished objects are handed to the managers through the Builder's
// registry.
MeshRenderer& Mesh3D(Scene& s, GameObject& parent, const char* name, Mesh mesh, Vec3 pos,
                     Vec3 scale, Color color) {
  GameObject& o = s.CreateObject(name, &parent);
  o.transform().SetLocalPosition(pos);
  o.transform().SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = mesh;
  r.color = color;
  return r;
}

// The cap is a child of the scaled cube, so its numbers are fractions of the wall: y 0.5 is the
// top face, and a cap 0.1 high on a wall 3 high measures 0.3 in the world.
void Wall(Builder& b, GameObject& parent, const char* name, Vec3 pos, Vec3 scale,
          const WallLook& look) {
  MeshRenderer& r = Mesh3D(b.s, parent, name, Mesh::Cube, pos, scale, look.body);
  r.gameObject()->layer = b.c.layers.ground;
  r.gameObject()->tag = "Wall";
  r.gameObject()->AddComponent<Collider>();
  Mesh3D(b.s, *r.gameObject(), "Cap", Mesh::Cube, Vec3(0.f, 0.5f, 0.f), look.cap_scale, look.cap);
}

namespace {

constexpr float kCell = 0.5f;  // ore block edge in world units

Color WeaponColor(int i) {
  // Each weapon a hue of its own, brighter up the ladder.
  float h = std::fmod(0.58f + 0.137f * float(i), 1.f);
  // The cosines sit a third of a turn apart, so red peaks at hue 0, green at 1/3 and blue at 2/3.
  // The last step lifts each channel into 0.35 to 1, which keeps dark colours out. Weapon 0 has
  // hue 0.58 and comes out near (0.39, 0.68, 0.95), a light blue.
  float r = 0.5f + 0.5f * std::cos(6.2831853f * (h + 0.f));
  float g = 0.5f + 0.5f * std::cos(6.2831853f * (h - 0.3333f));
  float bl = 0.5f + 0.5f * std::cos(6.2831853f * (h - 0.6667f));
  return Color(0.35f + 0.65f * r, 0.35f + 0.65f * g, 0.35f + 0.65f * bl, 1.f);
}

void BuildChunks(Builder& b, Mine_manager& mine) {
  Scene& s = b.s;
  TextureId atlas = s.textures().Id("ore_atlas");
  TextureId ground = s.textures().Id("ground");
  GameObject& pool = s.CreateObject("Chunks", b.world_roots[size_t(GameMode::Mine)]);
  Ore_Grid* first = nullptr;
  for (int n = 0; n < b.c.chunk_pool; n++) {
    GameObject& chunk = s.CreateObject("Chunk" + std::to_string(n), &pool);
    auto& grid = chunk.AddComponent<Ore_Grid>();
    MeshRenderer& floor = Mesh3D(s, chunk, "Floor", Mesh::Quad, Vec3(5.f, 0.f, 5.f),
                                 Vec3(10.f, 1.f, 10.f), Color(0.55f, 0.5f, 0.46f, 1.f));
    floor.texture = ground;
    floor.baseMapST = Vec4(4.f, 4.f, 0.f, 0.f);
    for (int j = 0; j < grid.gridHeight; j++) {
      for (int i = 0; i < grid.gridWidth; i++) {
        // Positions are cell centres: across 20 cells they run from 0.25 to 9.75 and fill the 10
        // unit floor. The collider spans -0.5 to 1.5 in local height, which at scale 0.5 and y
        // 0.25 puts the block from the ground up to 1.
        Ore& ore = OreBlock<Ore>(
            b, chunk, "Ore",
            Vec3(kCell * (float(i) + 0.5f), kCell * 0.5f, kCell * (float(j) + 0.5f)), kCell, atlas);
        // The inner loop runs along x, so cell (i, j) is Ores[j * gridWidth + i]. Swapping the
        // loops would change which block an index means.
        grid.Ores.push_back(&ore);
      }
    }
    chunk.SetActive(false);
    mine.NonSpawned_Grid.push_back(&grid);
    if (!first) first = &grid;
  }
  // The starting chunk keeps only the cells outside a round clearing in its middle.
  float r = b.c.start_clearing_radius;
  // Each pooled chunk gets the same list, so it does not matter which one is taken as the starting
  // chunk.
  for (Ore_Grid* grid : mine.NonSpawned_Grid) {
    for (int i = 0; i < grid->gridWidth; i++) {
      for (int j = 0; j < grid->gridHeight; j++) {
        // The middle of 20 cells lies between 9 and 10, hence 9.5, which must follow the grid size
        // if that changes. With radius 3, cell (12, 9) gives 6.5 and is cleared, while (13, 9)
        // gives 12.5, above 9, and keeps its ore.
        float dx = float(i) - 9.5f, dy = float(j) - 9.5f;
        if (dx * dx + dy * dy > r * r) grid->Empty_Grid_inform.push_back({i, j});
      }
    }
  }
}

// Guns are appended in content order, so Weapon_objs[i] is the model of weapon i. All of them
// start hidden.
void BuildWeapons(Builder& b, Player& p, GameObject& recoil) {
  Scene& s = b.s;
  for (int i = 0; i < int(b.c.weapons.size()); i++) {
    GameObject& gun = s.CreateObject("Gun" + std::to_string(i), &recoil);
    // The muzzle comes first (the shot leaves from the first child); guns lie along local x.
    float len = 0.38f + 0.02f * float(i);
    GameObject& muzzle = s.CreateObject("Muzzle", &gun);
    muzzle.transform().SetLocalPosition(Vec3(len + 0.05f, 0.f, 0.f));
    Color c = WeaponColor(i);
    Mesh3D(s, gun, "Body", Mesh::Cube, Vec3(len * 0.45f, 0.f, 0.f), Vec3(len, 0.12f, 0.12f),
           Color(0.22f, 0.24f, 0.28f, 1.f));
    // The cylinder's long axis is its local y, so it is scaled along y and then turned a quarter
    // about z to lie along the gun.
    Mesh3D(s, gun, "Barrel", Mesh::Cylinder, Vec3(len * 0.8f, 0.f, 0.f),
           Vec3(0.07f, len * 0.3f, 0.07f), c)
        .transform()
        .SetLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
    Mesh3D(s, gun, "Core", Mesh::Cube, Vec3(len * 0.3f, 0.07f, 0.f), Vec3(0.16f, 0.06f, 0.1f), c)
        .emission = c * 0.6f;
    gun.SetActive(false);
    p.Weapon_objs.push_back(&gun);
  }
}

void BuildPlayer(Builder& b) {
  Scene& s = b.s;
  GameObject& o = s.CreateObject("Player");
  o.layer = b.c.layers.player;
  auto& col = o.AddComponent<Collider>();
  col.shape = ColliderShape::Sphere;
  col.radius = b.c.player_radius;
  col.center = Vec3(0.f, 0.5f, 0.f);
  Player& p = o.AddComponent<Player>();
  p.rb = &o.AddComponent<Rigidbody>();
  p.Move_anim = &o.AddComponent<Animator>();
  p.Attack_Length = b.c.attack_length;
  // A bit mask, not a layer number, so the layer goes through LayerBit.
  p.Ray_Layer = LayerBit(b.c.layers.ore);

  GameObject& skin = s.CreateObject("Skin", &o);
  p.Skin_trans = &skin.transform();
  Mesh3D(s, skin, "Body", Mesh::Capsule, Vec3(0.f, 0.45f, 0.f), Vec3(0.5f, 0.4f, 0.4f),
         Color(0.25f, 0.55f, 0.95f, 1.f));
  Mesh3D(s, skin, "Head", Mesh::Sphere, Vec3(0.f, 0.92f, 0.f), Vec3(0.34f),
         Color(1.f, 0.85f, 0.7f, 1.f));
  Mesh3D(s, skin, "Helmet", Mesh::Sphere, Vec3(0.f, 1.0f, -0.02f), Vec3(0.37f, 0.24f, 0.37f),
         Color(1.f, 0.75f, 0.15f, 1.f));
  Mesh3D(s, skin, "Lamp", Mesh::Sphere, Vec3(0.f, 1.02f, 0.17f), Vec3(0.09f),
         Color(1.f, 1.f, 0.8f, 1.f))
      .emission = Color(1.f, 0.95f, 0.6f, 1.f);
  Mesh3D(s, skin, "Pack", Mesh::Cube, Vec3(0.f, 0.55f, -0.22f), Vec3(0.34f, 0.38f, 0.16f),
         Color(0.35f, 0.3f, 0.25f, 1.f));

  GameObject& weapon = s.CreateObject("Weapon", &skin);
  weapon.transform().SetLocalPosition(Vec3(0.22f, 0.55f, 0.12f));
  p.Weapon_trans = &weapon.transform();
  GameObject& recoil = s.CreateObject("Recoil", &weapon);
  // Its local x runs along the shot, so the recoil slides straight back.
  recoil.transform().SetLocalRotation(math::Heading(-90.f));
  // The bounce gets a child of its own under the turned Recoil object, so it moves in axes whose x
  // is the shot's direction without disturbing that rotation.
  GameObject& slide = s.CreateObject("Slide", &recoil);
  p.shoot_bounce = &slide.AddComponent<Shoot_Bounce>();
  BuildWeapons(b, p, slide);

  // The drones, like the aim lines below, hang from the player and not from Skin, so turning
  // Skin_trans does not swing them round.
  GameObject& drones = s.CreateObject("Drones", &o);
  p.Drone_trans = &drones.transform();
  // The five slots start at one shared point above and behind the player. The count has to match
  // the Drons and Drone_Lays arrays.
  for (int k = 0; k < 5; k++) {
    GameObject& slot = s.CreateObject("Slot" + std::to_string(k), &drones);
    slot.transform().SetLocalPosition(Vec3(0.f, 1.2f, -2.f));
    GameObject& lay = s.CreateObject("Lay", &slot);
    p.Drons[size_t(k)] = &slot.transform();
    p.Drone_Lays[size_t(k)] = &lay.transform();
  }

  GameObject& lines = s.CreateObject("Lines", &o);
  p.Line_obj = &lines;
  GameObject& left = s.CreateObject("Left", &lines);
  p.Left_Line = &left.AddComponent<AimLine>();
  GameObject& right = s.CreateObject("Right", &lines);
  p.Right_Line = &right.AddComponent<AimLine>();
  GameObject& cone = s.CreateObject("Cone", &lines);
  cone.transform().SetLocalRotation(math::Heading(90.f));  // the fan opens along the lines' x
  p.sight_cone = &cone.AddComponent<SightCone>();
  lines.SetActive(false);
  // Registered last, once its parts are wired. BuildDrones, BuildCamera and BuildInterface take
  // the player from here.
  b.g.player = &p;
}

void BuildCamera(Builder& b) {
  Scene& s = b.s;
  GameObject& rig = s.CreateObject("CameraRig");
  auto& cm = rig.AddComponent<Camera_manager>();
  cm.Player_trans = &b.g.player->transform();
  b.g.player->Camera_trans = &rig.transform();
  GameObject& cam = s.CreateObject("Camera", &rig);
  cam.transform().SetLocalPosition(Vec3(0.f, 12.5f, -7.f));
  // The rig still stands at the origin, so the camera's local offset and the point it looks at
  // share one space.
  cam.transform().LookAt(Vec3(0.f, 0.f, 1.8f));
  cm.Eye_trans = &cam.transform();
  cm.Boss_eye = b.c.boss.camera_eye;
  cm.Boss_look = b.c.boss.camera_look;
  auto& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 52.f;
  camera.background = Color(0.09f, 0.08f, 0.1f, 1.f);
  // The point looked at is about 15.3 units from the eye (12.5 down, 8.8 forward), so fog begins
  // just beyond it.
  camera.fogStart = 16.f;
  camera.fogEnd = 27.f;
  s.CreateObject("Sun").AddComponent<DirectionalLight>();
}

}  // namespace

void BuildWorld(Builder& b) {
  Scene& s = b.s;
  const Layers& L = b.c.layers;
  Physics& ph = s.physics();
  // Every pair is switched off first and wanted pairs are enabled afterwards, so a new layer
  // collides with nothing until it is given a pair. Pairs enabled before this loop would be lost.
  for (int a = 0; a < 32; a++) {
    for (int c = 0; c < 32; c++) ph.SetLayerCollision(a, c, false);
  }
  ph.SetLayerCollision(L.player, L.ore, true);
  ph.SetLayerCollision(L.bullet, L.ore, true);
  // Drones carry no collider, so neither the player's shots nor their own ever touch them;
  // drone shots share the bullet layer and meet only ores.

  b.world = &s.CreateObject("World");
  // A mode without a world leaves a null entry in world_roots. Map_objs simply skips it, so a
  // position there need not equal the mode's number.
  for (const ModeKind& row : kModes) {
    if (!row.world) continue;
    GameObject& root = s.CreateObject(row.name, b.world);
    root.SetActive(false);
    b.world_roots[size_t(row.mode)] = &root;
    b.g.gamemanager->Map_objs.push_back(&root);
  }
  GameObject& spawn = s.CreateObject("Spawn", b.world_roots[size_t(GameMode::Mine)]);
  spawn.transform().SetLocalPosition(Vec3(5.f, 0.f, 5.f));  // the middle of chunk (0, 0)
  b.g.mine_m->Spawn_trans = &spawn.transform();
  BuildChunks(b, *b.g.mine_m);
  BuildPlayer(b);
  BuildDrones(b, *b.g.player);
  b.g.mine_m->player_trans = &b.g.player->transform();
  BuildCamera(b);

  GameObject& fx = s.CreateObject("FloatingNumbers");
  auto& damage = s.CreateObject("Damage", &fx).AddComponent<FloatingText>();
  damage.defaultSize = 0.9f;
  auto& gold = s.CreateObject("Gold", &fx).AddComponent<FloatingText>();
  gold.lifetime = 1.1f;
  for (FloatingText* numbers : {&damage, &gold}) {
    // The content reader keeps this number between 1 and FloatingText::kCapacity.
    numbers->SetCapacity(b.c.interface.floating_numbers);
    numbers->takeover = b.c.interface.floating_takeover;
  }
  b.g.gamemanager->text_system = &damage;
  b.g.gamemanager->gold_system = &gold;
}

void BuildPools(Builder& b) {
  Scene& s = b.s;
  Polling_manager& pm = *b.g.polling_m;
  // FillPool indexes this list by type without growing it, so the resize has to come before the
  // first pool, including those of BuildDronePools and BuildAlerts.
  pm.Polling_List.resize(kObjectsTypeCount);
  for (const PoolKind& kind : kPoolKinds) pm.Polling_List[size_t(kind.type)].Object_str = kind.name;
  GameObject& root = s.CreateObject("Pools");
  int weapons = int(b.c.weapons.size());

  GameObject& bullets = s.CreateObject("Bullets", &root);
  FillPool(b, Objects_Type::Bullet, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("Bullet" + std::to_string(n), &bullets);
    auto& bullet = AddShot<Bullet>(b, o, b.c.bullet_speed, b.c.layers.ore);
    // Each bullet carries a skin for every weapon, in weapon order, so changing its look takes a
    // switch of the active child and no new object. Skin 0 is the one shown at first.
    for (int w = 0; w < weapons; w++) {
      Color c = WeaponColor(w);
      MeshRenderer& skin =
          Mesh3D(s, o, "Skin", Mesh::Capsule, Vec3(0.f), Vec3(0.09f, 0.26f, 0.09f), c);
      skin.transform().SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));  // lies along the flight
      skin.emission = c;
      skin.unlit = true;
      skin.gameObject()->SetActive(w == 0);
      bullet.Skin_objs.push_back(skin.gameObject());
    }
    return o;
  });

  GameObject& impacts = s.CreateObject("Impacts", &root);
  FillPool(b, Objects_Type::Bullet_FX, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("Impact" + std::to_string(n), &impacts);
    auto& fx = o.AddComponent<Bullet_FX>();
    // Longer than the 0.4 lifetime of the particles below, so they can fade out before the
    // object's time is up.
    o.AddComponent<Destroy>().Destroy_Time = 0.5f;
    for (int w = 0; w < weapons; w++) {
      GameObject& skin = s.CreateObject("Skin", &o);
      auto& burst = skin.AddComponent<ParticleBurst>();
      Color c = WeaponColor(w);
      burst.color = c;
      // Alpha falls to 0 while green and blue drop more than red, so the sparks turn warmer as
      // they fade.
      burst.colorEnd = Color(c.r, c.g * 0.6f, c.b * 0.4f, 0.f);
      // Later weapons burst harder: weapon 0 throws 14 particles at speed 2.5, weapon 10 throws 24
      // at speed 4.
      burst.count = 14 + w;
      burst.speed = 2.5f + 0.15f * float(w);
      burst.lifetime = 0.4f;
      burst.size = 0.12f;
      burst.gravity = 1.f;
      skin.SetActive(w == 0);
      fx.Skin_objs.push_back(&skin);
    }
    return o;
  });

  GameObject& dusts = s.CreateObject("Dust", &root);
  FillPool(b, Objects_Type::Dust_FX, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("Dust" + std::to_string(n), &dusts);
    auto& burst = o.AddComponent<ParticleBurst>();
    burst.color = Color(0.72f, 0.62f, 0.5f, 0.9f);
    burst.colorEnd = Color(0.5f, 0.45f, 0.4f, 0.f);
    burst.count = 10;
    burst.speed = 1.6f;
    burst.lifetime = 0.6f;
    burst.size = 0.16f;
    burst.gravity = 2.5f;
    // Equal to the burst's lifetime above. If the particles are made to last longer, this has to
    // grow with them.
    o.AddComponent<Destroy>().Destroy_Time = 0.6f;
    return o;
  });

  BuildDronePools(b, root);

  GameObject& sounds = s.CreateObject("Sounds", &root);
  FillPool(b, Objects_Type::SFX, [&](int n) -> GameObject& {
    GameObject& o = s.CreateObject("Sound" + std::to_string(n), &sounds);
    o.AddComponent<AudioSource>();
    return o;
  });
}

}  // namespace scene_build
