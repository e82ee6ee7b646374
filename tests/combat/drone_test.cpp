// Combat drones: the target search's straight ray and fan, criticals, the beam's particles, and
// in the real scene the drones' cooldown, their shots and beams, blasts through the area damage,
// the pool taking over drone shots, and their console values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../headless/test_session.h"
#include "../integration/mining_game.h"
#include "combat/bullet.h"
#include "combat/drone.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "headless/show.h"
#include "platform/scene.h"
#include "progression/inforce_manager.h"
#include "progression/weapon_manager.h"
#include "ui/sfx_manager.h"

namespace {

constexpr int kOre = 3;
constexpr Vec3 kFarAway{1000.f, 0.5f, 1000.f};  // no chunk anywhere near

// --- the target search and the beam on a bare scene ----------------------------------------

class DroneSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& o = scene.CreateObject("Drone");
    o.transform().SetLocalPosition(Vec3(0.f, 0.5f, 0.f));
    drone = &o.AddComponent<Drone>();
    drone->Lay_trans = &scene.CreateObject("Lay", &o).transform();
    drone->Attack_Length = 7.f;
    drone->Ray_Layer = LayerBit(kOre);
  }
  // A thin post `distance` ahead of `from`, turned `degrees` off the drone's forward (+z).
  Collider& Post(Vec3 from, float degrees, float distance = 5.f) {
    GameObject& o = scene.CreateObject("Post");
    o.layer = kOre;
    o.transform().SetLocalPosition(from + math::Heading(degrees) * Vec3(0.f, 0.f, distance));
    auto& c = o.AddComponent<Collider>();
    c.shape = ColliderShape::Sphere;
    c.radius = 0.05f;  // much narrower than a degree at 5 units (0.087)
    return c;
  }
  Vec3 DronePos() const { return drone->transform().position(); }

  Scene scene;
  Drone* drone = nullptr;
};

TEST_F(DroneSearchTest, FanReachesElevenDegreesEachSide) {
  const struct {
    float degrees;
    bool found;
  } cases[] = {{0.f, true},   {1.f, true},    {5.f, true},   {11.f, true},  {-11.f, true},
               {12.f, false}, {-12.f, false}, {30.f, false}, {180.f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    Collider& post = Post(DronePos(), c.degrees);
    EXPECT_EQ(drone->TryRaycast(), c.found ? &post : nullptr);
    // The console's target ray: the angle of the ray that found it, its side kept.
    EXPECT_EQ(drone->lastRay().found, c.found);
    if (c.found) {
      EXPECT_EQ(drone->lastRay().angle, c.degrees);
    }
    post.gameObject()->SetActive(false);
  }
}

TEST_F(DroneSearchTest, StraightRayLeavesFromLayAndFanFromTheDroneWithThePositiveSideFirst) {
  // Far to the side, only the straight ray from Lay_trans can see it.
  drone->Lay_trans->SetLocalPosition(Vec3(3.f, 0.f, 0.f));
  Collider& ahead_of_lay = Post(drone->Lay_trans->position(), 0.f);
  EXPECT_EQ(drone->TryRaycast(), &ahead_of_lay);
  ahead_of_lay.gameObject()->SetActive(false);
  // A post 4 degrees off on each side: the fan tries the positive side first at every angle.
  Collider& pos = Post(DronePos(), 4.f);
  Collider& neg = Post(DronePos(), -4.f);
  EXPECT_EQ(drone->TryRaycast(), &pos);
  pos.gameObject()->SetActive(false);
  EXPECT_EQ(drone->TryRaycast(), &neg);
  // Without a fan only the straight ray is cast.
  drone->maxAngle = -1.f;
  EXPECT_EQ(drone->TryRaycast(), nullptr);
  // Beyond the rays' length nothing is found.
  drone->maxAngle = 10.f;
  neg.gameObject()->SetActive(false);
  Post(DronePos(), 0.f, 7.5f);
  EXPECT_EQ(drone->TryRaycast(), nullptr);
}

TEST(DroneCriticalTest, DrawAtOrBelowTheChanceIsCritical) {
  const struct {
    float draw, chance;
    bool critical;
  } cases[] = {
      {0.f, 0.f, true},  // a chance of 0 still takes a draw of exactly 0
      {1e-7f, 0.f, false}, {1.f, 1.f, true},     {0.f, 1.f, true},
      {0.3f, 0.3f, true},  {0.31f, 0.3f, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Drone::IsCritical(c.draw, c.chance), c.critical) << c.draw << " / " << c.chance;
  }
}

TEST(DroneLaserTest, ParticleCountIsTheQuotientRoundedUp) {
  const struct {
    float distance, scale;
    int count;
  } cases[] = {{7.f, 1.f, 4},  {6.2f, 1.f, 4}, {6.f, 1.f, 3}, {5.f, 1.f, 3},
               {0.5f, 1.f, 1}, {7.f, 0.5f, 7}, {9.f, 2.f, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(Drone_Laser::ParticleCount(c.distance, c.scale), c.count)
        << c.distance << " at scale " << c.scale;
  }
}

TEST_F(DroneSearchTest, BeamIsRedrawnUpToWhatItsRayMeets) {
  GameObject& o = scene.CreateObject("Beam");
  o.transform().SetLocalPosition(Vec3(0.f, 0.5f, 0.f));
  Beam& beam = o.AddComponent<Beam>();
  Drone_Laser& laser = o.AddComponent<Drone_Laser>();
  laser.Boom_layer = LayerBit(kOre);
  laser.MaxLength = 9.f;
  GameObject& wall = scene.CreateObject("Wall");
  wall.layer = kOre;
  wall.transform().SetLocalPosition(Vec3(0.f, 0.5f, 7.5f));  // its face 7 units away
  wall.AddComponent<Collider>();
  scene.FinishBuild();
  ASSERT_EQ(laser._renderer, &beam);  // found at creation

  laser.Reload();
  EXPECT_EQ(laser.particleCount, 4);
  ASSERT_EQ(beam.particleCount(), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(beam.particles()[size_t(i)].position, Vec3(0.f, 0.f, 2.f * float(i)));
    EXPECT_EQ(beam.particles()[size_t(i)].size.z, 2.f);
  }
  EXPECT_NEAR(beam.distance, 7.f, 1e-4f);
  EXPECT_NEAR(beam.endPoint.z, 7.f, 1e-4f);
  EXPECT_EQ(beam.startPoint, o.transform().position());

  // A miss moves only the start: the beam keeps its last end and particles.
  o.transform().SetLocalPosition(Vec3(3.f, 0.5f, 0.f));
  laser.Reload();
  EXPECT_EQ(beam.startPoint, o.transform().position());
  EXPECT_EQ(beam.particleCount(), 4);
  EXPECT_NEAR(beam.endPoint.z, 7.f, 1e-4f);
}

// --- in the real scene ------------------------------------------------------------------------

class DroneGame : public mining_test::MineGame {
 protected:
  void SetUp() override {
    MineGame::SetUp();
    // The player holds fire so that every hit in these tests is a drone's.
    game().registry.weapon_m->weapons[size_t(game().registry.weapon_m->Selected_num)].Attack_Cool =
        100.f;
    player().Balance_reload();
  }
  Drone_manager& drones() { return *game().registry.drone_m; }
  Drone& drone(int k) { return *drones().drone_list[size_t(k)]; }
  // Puts the kinds into the slots (Null for an empty one) and loads the drones.
  void Place(std::vector<Item_inform> items) {
    items.resize(Drone_manager::kSlots, Item_inform{});
    drones().Selected_Item = items;
    drones().Drone_reload();
  }
  void SetCell(Item_inform i, int dmg, float cool, int boom) {
    drones()
        .Drone_s[size_t(i.type)]
        .degree_inform[size_t(i.Degree)]
        .Drone_inform[size_t(i.Star)]
        .reload(dmg, cool, boom);
  }
  void Aim(Vec2 v) { game().registry.player->Right_Joystick->SetValue(v); }
  Object_struct& Kind(Objects_Type t) { return game().registry.polling_m->Polling_List[size_t(t)]; }
  // Every ore in use made too tough to break, so damage adds up where it landed.
  void ToughOres() {
    for (Ore* ore : ActiveOres()) ore->Init(0, BigNumber(1000000000), BigNumber(1));
  }
  // Ores that took damage, and whether each took a whole number of hits of `hit`.
  int DamagedOres(const BigNumber& hit, int& uneven) {
    int n = 0;
    uneven = 0;
    for (Ore* ore : ActiveOres()) {
      if (ore->Health_now == ore->Health_max) continue;
      n++;
      BigNumber taken = ore->Health_max - ore->Health_now;
      BigNumber hits = taken / hit;
      BigNumber whole = hits;
      whole.DiscardDecimal();
      uneven += hits != whole;
    }
    return n;
  }
  int Plays(SFX_type type) {
    auto& rec = dynamic_cast<RecordingAudio&>(game().scene.audio());
    return rec.playCount(game().registry.sfx->Clips[int(type)]);
  }
  std::string Get(const std::string& name) {
    return test_support::Run(session(), "get " + name + "\n").out;
  }
};

constexpr Item_inform kNormal{Drone_type::Normal, 4, 3};
constexpr Item_inform kCannon{Drone_type::Cannon, 2, 1};
constexpr Item_inform kLaser{Drone_type::Laser, 3, 0};

TEST_F(DroneGame, LoadingShowsTheKindsModelsAndTakesItsNumbers) {
  SetCell(kCannon, 150, 0.4f, 5);
  Place({Item_inform{}, kCannon, kLaser});
  EXPECT_FALSE(drone(0).gameObject()->activeSelf());
  ASSERT_TRUE(drone(1).gameObject()->activeSelf());
  Drone& d = drone(1);
  EXPECT_EQ(d.Damage, BigNumber(150) * game().registry.gamemanager->Player_Power / BigNumber(100));
  EXPECT_FLOAT_EQ(d.Max_Attack_cool, 0.4f);
  EXPECT_EQ(d.Boom_range, 5.f);
  const int turret = kCannon.Degree + 5 * int(kCannon.type);
  for (int i = 0; i < int(d.Turret_obj.size()); i++) {
    EXPECT_EQ(d.Turret_obj[size_t(i)]->activeSelf(), i == turret) << i;
  }
  for (int t = 0; t < 3; t++) EXPECT_EQ(d.Base_obj[size_t(t)]->activeSelf(), t == 1);
  EXPECT_EQ(d.Shoot_trans, d.Turret_obj[size_t(turret)]->transform().GetChild(0));
  EXPECT_EQ(d.laser, nullptr);
  EXPECT_EQ(d.drone_mesh->texture, d.textures[size_t(kCannon.Degree)]);
  EXPECT_EQ(d.Turret_mesh->texture, d.textures[size_t(kCannon.Degree)]);

  // The laser's beam is the first child of its muzzle, hidden until it fires.
  Drone& l = drone(2);
  ASSERT_NE(l.laser, nullptr);
  EXPECT_EQ(l.laser->transform().parent(), l.Shoot_trans);
  EXPECT_FALSE(l.laser->gameObject()->activeSelf());
  // Reloaded as another kind, the beam goes with its turret.
  Place({Item_inform{}, kCannon, kNormal});
  EXPECT_EQ(l.laser, nullptr);
}

TEST_F(DroneGame, CriticalDamageFollowsReinforcement) {
  Inforce_inform& cri_dmg = game().registry.inforce_m->inforce_list[size_t(Inforce_Type::CriDmg)];
  cri_dmg.Lv = 1;
  cri_dmg.Value_balance[1] = 150;
  Inforce_inform& cri = game().registry.inforce_m->inforce_list[size_t(Inforce_Type::Cri)];
  cri.Lv = 1;
  cri.Value_balance[1] = 40;
  Place({kNormal});
  EXPECT_EQ(drone(0).Cri_Dmg, drone(0).Damage * BigNumber(250) / BigNumber(100));
  EXPECT_FLOAT_EQ(drone(0).Cri_Per, 0.4f);
  EXPECT_EQ(drone(0).Cri_str,
            Gamemanager::SpecialNumberConversion(Gamemanager::BigNumber_change(drone(0).Cri_Dmg)));
}

TEST_F(DroneGame, CooldownRunsOnlyWhileGamingAndKeepsRunningWhileReleased) {
  const struct {
    float cool;
    int steps;  // fixed steps between attacks
  } cases[] = {{0.6f, 30}, {0.57f, 29}, {0.2f, 10}, {0.01f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cool);
    SetCell(kNormal, 100, c.cool, 3);
    Place({kNormal});
    Drone& d = drone(0);
    d.Now_Attack_cool = 0.f;
    Aim({0.f, 0.f});
    game().registry.gamemanager->is_gaming = false;
    Steps(40);
    EXPECT_EQ(d.Now_Attack_cool, 0.f);  // frozen
    game().registry.gamemanager->is_gaming = true;
    Steps(60);
    EXPECT_NEAR(d.Now_Attack_cool, 1.2f, 1e-4f);  // released: still counting, no attack
    Aim({0.f, 1.f});
    Steps(1);
    EXPECT_EQ(d.Now_Attack_cool, 0.f);  // the first step of the aim attacks
    for (int attack = 0; attack < 2; attack++) {
      int n = 0;
      do {
        Steps(1);
        n++;
      } while (d.Now_Attack_cool != 0.f && n < 100);
      EXPECT_EQ(n, c.steps);
    }
  }
}

TEST_F(DroneGame, ShotsCarryTheDronesDamageSkinAndSound) {
  Inforce_inform& cri = game().registry.inforce_m->inforce_list[size_t(Inforce_Type::Cri)];
  cri.Lv = 1;
  const struct {
    Item_inform kind;
    int cri;
    int skin;
    SFX_type sound;
  } cases[] = {
      {kNormal, 0, 4, SFX_type::Drone_Normal},
      {kCannon, 100, 7, SFX_type::Drone_Cannon},
  };
  Object_struct& shots = Kind(Objects_Type::Drone_Bullet);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    cri.Value_balance[1] = c.cri;
    SetCell(c.kind, 100, 0.01f, 3);
    Place({c.kind});
    Drone& d = drone(0);
    const int fired = d.shotsFired();
    Aim({0.f, 1.f});
    Steps(40);  // the formation turns to the aim and the drone fires every step it sees ore
    ASSERT_GT(d.shotsFired(), fired);
    EXPECT_GE(Plays(c.sound), d.shotsFired() - fired);
    Drone_Bullet& b = *shots
                           .Objects[size_t((shots.Object_Count + int(shots.Objects.size()) - 1) %
                                           int(shots.Objects.size()))]
                           ->GetComponent<Drone_Bullet>();
    EXPECT_EQ(b.Weapon_num, c.skin);
    for (int s = 0; s < int(b.Skin_objs.size()); s++)
      EXPECT_EQ(b.Skin_objs[size_t(s)]->activeSelf(), s == c.skin);
    EXPECT_EQ(b.is_Cri, c.cri == 100);
    EXPECT_EQ(b.Damage, c.cri == 100 ? d.Cri_Dmg : d.Damage);
    EXPECT_EQ(b.Boom_Range, 3.f);
    Aim({0.f, 0.f});
    Steps(60);
  }
}

TEST_F(DroneGame, BulletBlastDamagesTheOresWithinItsRadiusOnce) {
  Ore_Grid& chunk = *mine().Spawned_Grid[0];
  const Vec3 centre = chunk.gameObject()->transform().position() + Vec3(5.25f, 0.5f, 5.25f);
  const struct {
    float boom, radius;
    int skin;
    SFX_type sound;
  } cases[] = {{1.f, 0.f, 0, SFX_type::Drone_Normal}, {5.f, 1.f, 6, SFX_type::Drone_Cannon}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boom);
    for (Ore* ore : chunk.Ores) ore->Init(0, BigNumber(1000), BigNumber(50));
    const float r = c.radius;
    int inside = 0;
    for (Ore* ore : chunk.Ores) {
      const Bounds& bb = ore->gameObject()->collider()->bounds();
      Vec3 nearest = glm::clamp(centre, bb.min, bb.max);
      inside += glm::dot(nearest - centre, nearest - centre) <= r * r;
    }
    EXPECT_EQ(inside > 1, c.boom > 1.f);  // radius 0 holds only the ore the point is in
    const int effects = Kind(Objects_Type::Drone_FX).Object_Count;
    const int sounds = Plays(c.sound);

    Drone_Bullet& b = *game()
                           .registry.polling_m->Object_Polling(Objects_Type::Drone_Bullet)
                           ->GetComponent<Drone_Bullet>();
    b.Init(c.skin, centre, Vec3(0.f, 0.f, 1.f), BigNumber(10), c.boom, "10", false);
    Collider& touched = *chunk.Ores[0]->gameObject()->collider();
    b.OnTriggerEnter(touched);
    b.OnTriggerEnter(touched);  // a second contact in the same step is ignored
    EXPECT_FALSE(b.gameObject()->activeSelf());

    int damaged = 0, wrong = 0;
    for (Ore* ore : chunk.Ores) {
      bool hit = ore->Health_now != ore->Health_max;
      damaged += hit;
      wrong += hit && ore->Health_now != BigNumber(990);
    }
    EXPECT_EQ(damaged, inside);
    EXPECT_EQ(wrong, 0);  // the full damage, once
    const int fx_pool = int(Kind(Objects_Type::Drone_FX).Objects.size());
    EXPECT_EQ((Kind(Objects_Type::Drone_FX).Object_Count - effects + fx_pool) % fx_pool, 1);
    EXPECT_EQ(Plays(c.sound), sounds + 1);
  }
}

TEST_F(DroneGame, RelaunchedDroneBulletKeepsItsNewFlight) {
  Object_struct& shots = Kind(Objects_Type::Drone_Bullet);
  Drone_Bullet& first = *shots.Objects[0]->GetComponent<Drone_Bullet>();
  const float flight = Drone_Bullet::kRange / first.Speed;
  const int flight_steps = int(std::ceil(flight / Time::kFixedDeltaTime));
  const int first_part = flight_steps / 2;
  auto launch = [](Drone_Bullet& b) {
    b.Init(1, kFarAway, Vec3(1.f, 0.f, 0.f), BigNumber(5), 3.f, "5", false);
  };
  const struct {
    const char* what;
    bool through_pool;
  } cases[] = {{"taken over by the pool", true}, {"launched again in flight", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shots.Object_Count = 0;
    Drone_Bullet& b = *game()
                           .registry.polling_m->Object_Polling(Objects_Type::Drone_Bullet)
                           ->GetComponent<Drone_Bullet>();
    launch(b);
    Steps(first_part);
    ASSERT_TRUE(b.gameObject()->activeSelf());
    if (c.through_pool) {
      for (size_t i = 1; i < shots.Objects.size(); i++)
        game().registry.polling_m->Object_Polling(Objects_Type::Drone_Bullet);
      ASSERT_EQ(game().registry.polling_m->Object_Polling(Objects_Type::Drone_Bullet),
                b.gameObject());
      EXPECT_FALSE(b.gameObject()->activeSelf());  // taking over ends the earlier flight
    }
    launch(b);
    Steps(flight_steps - first_part + 2);  // past the first flight's end
    EXPECT_TRUE(b.gameObject()->activeSelf());
    Steps(first_part);
    EXPECT_FALSE(b.gameObject()->activeSelf());
    EXPECT_EQ(b.liveRoutines(), 0);
  }
}

TEST_F(DroneGame, HitsLandOnOresThroughTheAreaDamage) {
  for (Item_inform kind : {kNormal, kLaser}) {
    SCOPED_TRACE(int(kind.type));
    SetCell(kind, 100, 0.1f, 3);
    Place({kind});
    Drone& d = drone(0);
    // Whole numbers, so that every hit shows in an ore's health.
    d.Damage = d.Cri_Dmg = BigNumber(7);
    d.Damage_str = d.Cri_str = "7";
    ToughOres();
    Aim({0.f, 1.f});
    Steps(60);
    const int attacks = d.shotsFired() + d.beamsFired();
    ASSERT_GT(attacks, 0);
    int uneven = 0;
    EXPECT_GT(DamagedOres(d.Damage, uneven), 0);
    EXPECT_EQ(uneven, 0);  // each hit took the drone's whole damage
    EXPECT_EQ(game().registry.gamemanager->text_system->lastText(), d.Damage_str);
    Aim({0.f, 0.f});
    Steps(30);
  }
}

TEST_F(DroneGame, BeamShowsAfterAHitAndHidesOnReleaseOrWhenNothingIsFound) {
  SetCell(kLaser, 100, 0.1f, 3);
  Place({kLaser});
  Drone& d = drone(0);
  GameObject& beam = *d.laser->gameObject();
  Aim({0.f, 1.f});
  Steps(40);
  ASSERT_GT(d.beamsFired(), 0);
  EXPECT_TRUE(beam.activeSelf());
  // The beam is drawn from the muzzle to an ore within its length.
  Beam& drawn = *beam.GetComponent<Beam>();
  EXPECT_LT(glm::length(drawn.startPoint - d.Shoot_trans->position()), 1e-4f);
  EXPECT_GT(drawn.particleCount(), 0);
  EXPECT_LE(drawn.distance, d.laser->MaxLength);

  Aim({0.f, 0.f});
  Steps(1);
  EXPECT_FALSE(beam.activeSelf());

  Aim({0.f, 1.f});
  Steps(10);
  ASSERT_TRUE(beam.activeSelf());
  d.Ray_Layer = 0;  // the search finds nothing
  const int beams = d.beamsFired();
  Steps(10);
  EXPECT_FALSE(beam.activeSelf());
  EXPECT_EQ(d.beamsFired(), beams);
}

TEST_F(DroneGame, ConsoleShowsEachDronesValuesAndTheShotsFired) {
  EXPECT_EQ(Get("drone.0.damage"), "drone.0.damage = inactive (empty slot)\n");
  EXPECT_EQ(Get("drone_shots"), "drone_shots = 0\n");
  SetCell(kCannon, 100, 0.25f, 5);
  Place({Item_inform{}, kCannon});
  EXPECT_EQ(Get("drone.1.cool"), "drone.1.cool = 0.250\n");
  EXPECT_EQ(Get("drone.1.boom"), "drone.1.boom = 5.000\n");
  EXPECT_EQ(Get("drone.1.type"), "drone.1.type = Cannon grade 2\n");
  EXPECT_NE(Get("drone.1.damage").find(Gamemanager::BigNumber_change(drone(1).Damage)),
            std::string::npos);
  EXPECT_NE(Get("drone.1.cri_damage").find(Gamemanager::BigNumber_change(drone(1).Cri_Dmg)),
            std::string::npos);
  Aim({0.f, 1.f});
  Steps(40);
  ASSERT_GT(drone(1).shotsFired(), 0);
  EXPECT_EQ(Get("drone_shots"), "drone_shots = " + std::to_string(drone(1).shotsFired()) + "\n");
  EXPECT_EQ(Get("drone_beams"), "drone_beams = 0\n");
  EXPECT_NE(test_support::Run(session(), "get names\n").out.find("drone.0.cool .. drone.4.cool"),
            std::string::npos);
}

// What the console shows of the fight: a drone's last target ray, its beam's particles, the last
// blast with its radius and reach, and the skin of every shot and impact drawn.
TEST_F(DroneGame, ConsoleShowsTheTargetRayTheBeamTheBlastAndTheSkins) {
  auto Show = [](Vec3 v) {
    return headless::Decimal(v.x) + " " + headless::Decimal(v.y) + " " + headless::Decimal(v.z);
  };
  EXPECT_EQ(Get("blast"), "blast = none yet\n");
  EXPECT_EQ(Get("drone.0.beam"), "drone.0.beam = inactive (empty slot)\n");
  player().Max_Attack_cool = 1e9f;  // only the drones fire
  Aim({0.f, 1.f});

  // A cannon's shells and their impacts wear the cannon's skin of its grade.
  SetCell(kCannon, 100, 0.25f, 5);
  Place({kCannon});
  Steps(20);
  ASSERT_GT(drone(0).shotsFired(), 0);
  EXPECT_EQ(Get("drone.0.beam"), "drone.0.beam = no beam\n");
  const std::string skins = Get("skins");
  const std::string skin =
      " skin " + std::to_string(drone_kinds::PictureIndex(kCannon.type, kCannon.Degree));
  EXPECT_NE(skins.find("Pools/DroneBullets/DroneBullet"), std::string::npos) << skins;
  EXPECT_NE(skins.find(skin), std::string::npos) << skins;

  // A laser's ray, beam and blast; its blast is the latest once the shells have landed.
  SetCell(kLaser, 100, 0.1f, 3);
  Place({kLaser});
  Steps(40);
  ASSERT_GT(drone(0).beamsFired(), 0);
  const Drone::TargetRay& ray = drone(0).lastRay();
  ASSERT_TRUE(ray.found);
  EXPECT_EQ(Get("drone.0.ray"), "drone.0.ray = angle " + headless::Decimal(ray.angle) + " hit " +
                                    Show(ray.point) + "\n");
  const std::string beam = Get("drone.0.beam");
  EXPECT_EQ(beam.rfind("drone.0.beam = " + std::to_string(drone(0).laser->particleCount), 0), 0u)
      << beam;
  EXPECT_NE(beam.find("\n  0.000 0.000 2.000\n"), std::string::npos) << beam;

  const Blast& b = drone(0).laser->lastBlast();
  ASSERT_GT(b.count, 0);
  const std::string blast = Get("blast");
  EXPECT_EQ(blast.rfind("blast = radius " + headless::Decimal(Shot::Radius(3.f)) + " at " +
                            Show(b.at) + ", reached " + std::to_string(b.count) + "\n",
                        0),
            0u)
      << blast;
  size_t reached = 0;
  for (size_t at = blast.find("\n  Ore at "); at != std::string::npos;
       at = blast.find("\n  Ore at ", at + 1))
    reached++;
  EXPECT_EQ(reached, size_t(b.count)) << blast;
}

}  // namespace
