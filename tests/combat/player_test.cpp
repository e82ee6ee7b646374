// The player in the real scene: combat values from the weapon, upgrades and reinforcement; the
// fire rate and spread of real shots; criticals; facing and movement; the aim lines; the drone
// formation and its turning; the camera rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../integration/mining_game.h"
#include "combat/bullet.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"

namespace {

class PlayerTest : public mining_test::MineGame {
 protected:
  Weapon_array& Weapon() {
    return game().registry.weapon_m->weapons[size_t(game().registry.weapon_m->Selected_num)];
  }
  // Gives a reinforcement stat `value` percent at level 1.
  void SetInforce(Inforce_Type type, int value) {
    Inforce_inform& s = game().registry.inforce_m->inforce_list[size_t(type)];
    s.Lv = 1;
    s.Value_balance[1] = value;
  }
  void SetSpeedUpgrade(float multiplier) {
    Upgrade_manager& up = *game().registry.upgrade_m;
    up.Upgrade_list[1].Lv = 3;
    up.Speed_balance[3] = multiplier;
  }
  void Aim(Vec2 v) { game().registry.player->Right_Joystick->SetValue(v); }
  Object_struct& Bullets() {
    return game().registry.polling_m->Polling_List[size_t(Objects_Type::Bullet)];
  }
  // The bullet the pool handed out last.
  Bullet& LastBullet() {
    Object_struct& b = Bullets();
    int n = int(b.Objects.size());
    return *b.Objects[size_t((b.Object_Count + n - 1) % n)]->GetComponent<Bullet>();
  }
  // Fixed steps until the next shot; -1 if none comes within `limit`.
  int StepsToNextShot(int limit = 200) {
    int shots = player().shotsFired();
    for (int i = 1; i <= limit; i++) {
      Steps(1);
      if (player().shotsFired() != shots) return i;
    }
    return -1;
  }
};

TEST_F(PlayerTest, CooldownAndSpreadFollowWeaponUpgradeAndReinforcement) {
  const struct {
    float attack_cool, speed_multiplier;
    int atk_speed;
    float cooldown, spread;
  } cases[] = {
      {1.f, 1.f, 0, 1.f, 5.f},      {0.2f, 1.f, 0, 0.2f, 25.f},
      {1.f, 1.f, 100, 0.5f, 17.5f},  // +100 % attack speed halves the cooldown
      {0.6f, 0.5f, 0, 0.3f, 22.5f}, {0.6f, 1.f, 20, 0.5f, 17.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cooldown);
    Weapon().Attack_Cool = c.attack_cool;
    SetSpeedUpgrade(c.speed_multiplier);
    SetInforce(Inforce_Type::AtkSpeed, c.atk_speed);
    player().Balance_reload();
    EXPECT_NEAR(player().Max_Attack_cool, c.cooldown, 1e-6f);
    EXPECT_NEAR(player().Accuracy, c.spread, 1e-5f);
    EXPECT_EQ(player().sight_cone->angle, std::trunc(player().Accuracy));
    EXPECT_EQ(player().sight_cone->distance, player().Attack_Length);
    // The two aim lines mark the edges of the spread.
    float left = player().Left_Line->transform().localEulerAngles().y;
    float right = player().Right_Line->transform().localEulerAngles().y;
    EXPECT_NEAR(math::DeltaAngle(left, right), c.spread, 1e-3f);
  }
}

TEST_F(PlayerTest, EveryShippedWeaponHasANonNegativeSpread) {
  Upgrade_manager& up = *game().registry.upgrade_m;
  Inforce_inform& atk = game().registry.inforce_m->inforce_list[size_t(Inforce_Type::AtkSpeed)];
  for (int w = 0; w < int(game().registry.weapon_m->weapons.size()); w++) {
    for (int lv : {0, int(up.Speed_balance.size()) - 1}) {
      for (int inforce_lv : {0, atk.MaxLv}) {
        SCOPED_TRACE(testing::Message() << "weapon " << w << " speed lv " << lv);
        game().registry.weapon_m->Selected_num = w;
        up.Upgrade_list[1].Lv = lv;
        atk.Lv = inforce_lv;
        player().Balance_reload();
        EXPECT_GE(player().Accuracy, 0.f);
        EXPECT_LE(player().Accuracy, 30.f);
        EXPECT_GT(player().Max_Attack_cool, 0.f);
      }
    }
  }
}

TEST_F(PlayerTest, ShotsComeAtTheCooldownsRate) {
  const struct {
    float cooldown;
    int steps;  // fixed steps of 0.02 s between shots
  } cases[] = {
      {1.f, 50},                // one shot a second
      {0.6f, 30},               // a whole number of steps: no step lost to rounding
      {0.2f, 10}, {0.57f, 29},  // between steps: the next step after the cooldown
      {0.01f, 1},               // faster than the step: once a step
  };
  Aim({0.f, 1.f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cooldown);
    Weapon().Attack_Cool = c.cooldown;
    player().Balance_reload();
    StepsToNextShot();  // the cooldown built up so far fires at once
    for (int shot = 0; shot < 3; shot++) EXPECT_EQ(StepsToNextShot(), c.steps);
  }
}

TEST_F(PlayerTest, ShotsStayWithinTheSpreadAndCarryTheirDamage) {
  SetInforce(Inforce_Type::CriDmg, 150);
  const struct {
    int cri;
    int critical_shots;  // of 40
  } cases[] = {{0, 0}, {100, 40}};
  Aim({1.f, 1.f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cri);
    SetInforce(Inforce_Type::Cri, c.cri);
    Weapon().Attack_Cool = 0.01f;  // a shot every step
    player().Balance_reload();
    EXPECT_GT(player().Cri_Dmg, player().Damage);
    int critical = 0;
    float widest = 0.f;
    for (int i = 0; i < 40; i++) {
      ASSERT_EQ(StepsToNextShot(), 1);
      Bullet& b = LastBullet();
      critical += b.is_Cri;
      EXPECT_EQ(b.Damage, b.is_Cri ? player().Cri_Dmg : player().Damage);
      EXPECT_EQ(b.Damage_str, b.is_Cri ? player().Cri_str : player().Damage_str);
      EXPECT_EQ(b.Boom_Range, player().Boom_range);
      Vec3 v = b.rb->velocity;
      EXPECT_FLOAT_EQ(v.y, 0.f);  // flat, never climbing or sinking
      float off =
          math::DeltaAngle(math::HeadingOf(player().Skin_trans->forward()), math::HeadingOf(v));
      widest = std::max(widest, std::abs(off));
    }
    EXPECT_EQ(critical, c.critical_shots);
    EXPECT_LE(widest, player().Accuracy / 2.f + 1e-3f);
    EXPECT_GT(widest, 0.f);  // the shots are deflected at all
  }
}

TEST_F(PlayerTest, DamageComesFromUpgradeWeaponReinforcementAndBuffInWholeNumbers) {
  Upgrade_manager& up = *game().registry.upgrade_m;
  Weapon_manager& weapons = *game().registry.weapon_m;
  up.Upgrade_list[0].Lv = 4;
  weapons.Damage_Balance[size_t(Weapon_manager::kMaxLevel * weapons.Selected_num + Weapon().Lv)] =
      BigNumber(40);
  const struct {
    int upgrade_factor, power;
    bool buff;
    int damage;
  } cases[] = {
      {1, 100, false, 80},
      {1, 100, true, 240},
      {2, 100, true, 480},
      {1, 1, false, 40},  // 40.4: the fraction is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    up.Power_balance[4] = BigNumber(c.upgrade_factor);
    SetInforce(Inforce_Type::Power, c.power);
    game().registry.reward_m->is_PowerBuff = c.buff;
    player().Balance_reload();
    EXPECT_EQ(player().Damage, BigNumber(c.damage));
    EXPECT_EQ(player().Damage_str, std::to_string(c.damage));
  }
  SetInforce(Inforce_Type::Speed, 20);
  player().Balance_reload();
  EXPECT_FLOAT_EQ(player().Move_Speed, 180.f);
}

TEST_F(PlayerTest, BodyFacesTheAimWhileMovingAlongTheLeftStick) {
  game().registry.player->Left_Joystick->SetValue({1.f, 0.f});
  Aim({0.f, 1.f});
  Vec3 from = player().transform().position();
  Steps(1);
  Vec3 forward = player().Skin_trans->forward();
  EXPECT_NEAR(forward.z, 1.f, 1e-4f);
  EXPECT_NEAR(player().rb->velocity.x, player().Move_Speed * Time::kFixedDeltaTime, 1e-4f);
  EXPECT_NEAR(player().rb->velocity.z, 0.f, 1e-5f);
  EXPECT_GT(player().transform().position().x, from.x);

  // Without the game running the player stands still and holds fire.
  game().registry.gamemanager->is_gaming = false;
  const int shots = player().shotsFired();
  Steps(60);
  EXPECT_EQ(player().rb->velocity, Vec3(0.f));
  EXPECT_EQ(player().shotsFired(), shots);
}

TEST_F(PlayerTest, DroneFormationTakesConsecutiveAnglesBehindThePlayer) {
  Drone_manager& drones = *game().registry.drone_m;
  // No drones: the layout leaves every slot as the scene placed it.
  std::vector<Vec3> placed;
  for (Transform* t : player().Drons) placed.push_back(t->localPosition());
  player().Drone_trans_reload();
  for (int k = 0; k < 5; k++)
    EXPECT_EQ(player().Drons[size_t(k)]->localPosition(), placed[size_t(k)]);

  const struct {
    std::vector<int> occupied;
    std::vector<float> angles;  // per occupied slot, in slot order
  } cases[] = {
      {{0, 1, 2}, {-45.f, 0.f, 45.f}},
      {{0, 1}, {-22.5f, 22.5f}},
      {{0, 2, 4}, {-45.f, 0.f, 45.f}},  // empty slots in between take no angle
      {{3}, {0.f}},
      {{0, 1, 2, 3, 4}, {-90.f, -45.f, 0.f, 45.f, 90.f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.occupied.size());
    for (Item_inform& item : drones.Selected_Item) item.type = Drone_type::Null;
    for (int k : c.occupied) drones.Selected_Item[size_t(k)].type = Drone_type::Normal;
    player().Drone_trans_reload();
    for (size_t i = 0; i < c.occupied.size(); i++) {
      float r = c.angles[i] * math::kDeg2Rad;
      int k = c.occupied[i];
      Vec3 p = player().Drons[size_t(k)]->localPosition();
      EXPECT_NEAR(p.x, 2.f * std::sin(r), 1e-5f) << "slot " << k;
      EXPECT_NEAR(p.z, -2.f * std::cos(r), 1e-5f) << "slot " << k;
      EXPECT_NEAR(player().Drone_Lays[size_t(k)]->localPosition().x, std::sin(r), 1e-5f);
    }
  }
}

TEST_F(PlayerTest, AimLinesMarkTheSpreadEdgesAndStopAtTheFirstOre) {
  Weapon().Attack_Cool = 0.6f;  // a spread of 15 degrees
  player().Balance_reload();
  const float half = player().Accuracy / 2.f;
  const float reach = player().Attack_Length;
  int blocked = 0;
  for (Vec3 dir :
       {Vec3(1.f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f), Vec3(-1.f, 0.f, -1.f), Vec3(0.3f, 0.f, -1.f)}) {
    SCOPED_TRACE(testing::Message() << dir.x << ", " << dir.z);
    Aim(StickToward(dir));
    Steps(1);
    ASSERT_TRUE(player().Line_obj->activeSelf());
    const float aim = math::HeadingOf(player().Skin_trans->forward());
    const Vec3 muzzle = player().Shoot_trans->position();
    const struct {
      AimLine* line;
      float edge;
    } lines[] = {{player().Left_Line, -half}, {player().Right_Line, half}};
    for (const auto& l : lines) {
      Transform& t = l.line->transform();
      EXPECT_NEAR(math::DeltaAngle(aim, math::HeadingOf(t.right())), l.edge, 1e-3f);
      EXPECT_LT(glm::length(t.position() - muzzle), 1e-4f);  // drawn from the muzzle
      float length = l.line->endPoint.x;
      ASSERT_LE(length, reach);
      if (length >= reach) continue;
      // A shortened line ends on the face of an ore.
      blocked++;
      Vec3 end = t.TransformPoint(l.line->endPoint);
      bool on_ore = false;
      for (Ore* ore : ActiveOres()) {
        const Bounds& b = ore->gameObject()->collider()->bounds();
        Vec3 d = end - glm::clamp(end, b.min, b.max);
        on_ore = on_ore || glm::dot(d, d) < 1e-6f;
      }
      EXPECT_TRUE(on_ore) << "line ends at " << length;
    }
  }
  EXPECT_GT(blocked, 0);  // the player starts among ores

  // Nothing on the ray's layer: both lines reach their full length.
  player().Ray_Layer = 0;
  Steps(1);
  EXPECT_EQ(player().Left_Line->endPoint.x, reach);
  EXPECT_EQ(player().Right_Line->endPoint.x, reach);

  Aim({0.f, 0.f});
  Steps(1);
  EXPECT_FALSE(player().Line_obj->activeSelf());
}

TEST_F(PlayerTest, DroneFormationTurnsTheShortWayAfterTheBody) {
  const struct {
    float formation, body;  // headings before the step
    float after;            // formation heading after one step: a tenth of the way
  } cases[] = {
      {0.f, 90.f, 9.f},
      {10.f, 350.f, 8.f},    // across north, not the long way round
      {350.f, 10.f, 352.f},  // and back
      {0.f, 180.f, 18.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    float h = c.body * math::kDeg2Rad;
    Aim(StickToward(Vec3(std::sin(h), 0.f, std::cos(h))));
    player().Drone_trans->SetLocalEulerAngles(Vec3(0.f, c.formation, 0.f));
    Steps(1);
    float now = player().Drone_trans->localEulerAngles().y;
    EXPECT_NEAR(math::DeltaAngle(c.after, now), 0.f, 1e-3f) << now;
  }
}

TEST_F(PlayerTest, CameraRigFollowsThePlayerAndFramesTheBoss) {
  Transform& rig = *player().Camera_trans;
  Camera_manager& camera = *rig.gameObject()->GetComponent<Camera_manager>();
  game().registry.player->Left_Joystick->SetValue({1.f, 0.f});
  Steps(3);
  EXPECT_EQ(rig.position(), player().transform().position());

  Ore* boss = NearestActiveOre(player().transform().position() + Vec3(8.f, 0.f, 4.f));
  ASSERT_NE(boss, nullptr);
  camera.Boss_trans = &boss->transform();
  game().registry.gamemanager->gameMode = GameMode::Boss;
  Steps(1);
  Vec3 mid = (player().transform().position() + boss->transform().position()) * 0.5f;
  EXPECT_LT(glm::length(rig.position() - mid), 1e-4f);
}

}  // namespace
