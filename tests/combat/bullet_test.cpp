// Bullets in the real scene: the blast damages every ore within its radius once, the flight ends
// after its range, a relaunched bullet keeps its new flight, and the ring pool takes over the
// oldest object when it runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../integration/mining_game.h"
#include "combat/bullet.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"

namespace {

constexpr Vec3 kFarAway{1000.f, 0.5f, 1000.f};  // no chunk anywhere near

class BulletTest : public mining_test::MineGame {
 protected:
  Polling_manager& pool() { return *game().registry.polling_m; }
  Object_struct& Kind(Objects_Type t) { return pool().Polling_List[size_t(t)]; }
  Bullet& TakeBullet() {
    return *pool().Object_Polling(Objects_Type::Bullet)->GetComponent<Bullet>();
  }
  void Launch(Bullet& b, Vec3 at, float boom = 3.f, int damage = 10) {
    b.Init(0, at, Vec3(1.f, 0.f, 0.f), BigNumber(damage), boom, std::to_string(damage), false);
  }
  // Every ore of the chunks in use whose collider touches the sphere, by its bounds.
  std::vector<Ore*> OresTouching(Vec3 c, float r) {
    std::vector<Ore*> hit;
    for (Ore* ore : ActiveOres()) {
      const Bounds& b = ore->gameObject()->GetComponent<Collider>()->bounds();
      Vec3 nearest = glm::clamp(c, b.min, b.max);
      if (glm::dot(nearest - c, nearest - c) <= r * r) hit.push_back(ore);
    }
    return hit;
  }
};

TEST_F(BulletTest, BlastDamagesEveryOreWithinItsRadiusOnce) {
  Ore_Grid& chunk = *mine().Spawned_Grid[0];  // a corner chunk, whole
  for (Ore* ore : chunk.Ores) ore->Init(0, BigNumber(1000), BigNumber(50));
  // The middle of cell (10, 10), halfway up the columns.
  const Vec3 centre = chunk.gameObject()->transform().position() + Vec3(5.25f, 0.5f, 5.25f);
  const struct {
    float boom;
    int at_least;  // what a blast of that size must reach at the very least
  } cases[] = {
      {1.f, 1},     // radius 0: only the ore that contains the point
      {3.f, 9},     // radius 0.5
      {5.f, 21},    // radius 1
      {7.f, 30},    // radius 1.5
      {13.f, 100},  // radius 3, more than the result buffer holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boom);
    for (Ore* ore : chunk.Ores) ore->Init(0, BigNumber(1000), BigNumber(50));
    std::vector<Ore*> inside = OresTouching(centre, Bullet::Radius(c.boom));
    ASSERT_GE(int(inside.size()), c.at_least);
    const FloatingText& text = *game().registry.gamemanager->text_system;
    const uint32_t emitted = text.emitted();

    Bullet& b = TakeBullet();
    Launch(b, centre, c.boom);
    Collider& touched = *chunk.Ores[0]->gameObject()->GetComponent<Collider>();
    b.OnTriggerEnter(touched);
    b.OnTriggerEnter(touched);  // a second contact in the same step is ignored
    EXPECT_FALSE(b.gameObject()->activeSelf());

    int damaged = 0, wrong = 0;
    for (Ore* ore : chunk.Ores) {
      bool in = std::find(inside.begin(), inside.end(), ore) != inside.end();
      bool hit = ore->Health_now != ore->Health_max;
      damaged += hit;
      // Full damage to each target, no fall-off, and nothing outside the radius.
      wrong += hit ? ore->Health_now != BigNumber(990) || !in : false;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(damaged, std::min(int(inside.size()), 100));
    // A number for every target, of which as many show as the scene lets stand at once.
    EXPECT_EQ(text.emitted() - emitted, uint32_t(damaged));
    EXPECT_GE(text.liveCount(), 1);
    EXPECT_LE(text.liveCount(), text.capacity());
  }
}

TEST_F(BulletTest, BulletFliesIntoAnOreAndExplodes) {
  Ore* target = NearestActiveOre(player().transform().position());
  ASSERT_NE(target, nullptr);
  target->Init(0, BigNumber(1000), BigNumber(50));
  Vec3 to = target->transform().position();
  Vec3 from = to - Vec3(3.f, 0.f, 0.f);
  from.y = 0.5f;
  // Nothing else stands in the way along the target's row.
  for (Ore* ore : ActiveOres()) {
    Vec3 p = ore->transform().position();
    if (ore != target && std::abs(p.z - to.z) < 0.5f && p.x < to.x && p.x > from.x - 0.5f) {
      ore->gameObject()->SetActive(false);
    }
  }
  Bullet& b = TakeBullet();
  const int effects = Kind(Objects_Type::Bullet_FX).Object_Count;
  Launch(b, from);
  Steps(20);  // 3 units at 18 units a second
  EXPECT_FALSE(b.gameObject()->activeSelf());
  EXPECT_EQ(target->Health_now, BigNumber(990));
  EXPECT_NE(Kind(Objects_Type::Bullet_FX).Object_Count, effects);  // an impact was shown
}

TEST_F(BulletTest, RelaunchedBulletIsNotEndedByItsEarlierFlightsExpiry) {
  const float flight = 10.f / TakeBullet().Speed;
  const int flight_steps = int(std::ceil(flight / Time::kFixedDeltaTime));
  const int first_part = flight_steps / 2;
  const struct {
    const char* what;
    bool through_pool;
  } cases[] = {{"taken over by the pool", true}, {"launched again in flight", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Kind(Objects_Type::Bullet).Object_Count = 0;
    Bullet& b = TakeBullet();
    Launch(b, kFarAway);
    Steps(first_part);
    ASSERT_TRUE(b.gameObject()->activeSelf());
    if (c.through_pool) {
      // Every other bullet once, then the oldest one comes round again, still in flight.
      int others = int(Kind(Objects_Type::Bullet).Objects.size()) - 1;
      for (int i = 0; i < others; i++) pool().Object_Polling(Objects_Type::Bullet);
      ASSERT_EQ(&TakeBullet(), &b);
      EXPECT_FALSE(b.gameObject()->activeSelf());  // taking over ends the earlier flight
    }
    const int effects = Kind(Objects_Type::Bullet_FX).Object_Count;
    Launch(b, kFarAway);
    // Past the first flight's end, short of the second's.
    Steps(flight_steps - first_part + 2);
    EXPECT_TRUE(b.gameObject()->activeSelf());
    Steps(first_part);
    EXPECT_FALSE(b.gameObject()->activeSelf());
    EXPECT_EQ(Kind(Objects_Type::Bullet_FX).Object_Count, effects);  // an expiry shows nothing
    EXPECT_EQ(b.liveRoutines(), 0);
  }
}

TEST_F(BulletTest, PoolHandsOutInRingOrderAndTakesOverTheOldest) {
  for (Objects_Type t : {Objects_Type::Bullet, Objects_Type::Bullet_FX, Objects_Type::Dust_FX}) {
    SCOPED_TRACE(int(t));
    Object_struct& kind = Kind(t);
    ASSERT_FALSE(kind.Objects.empty());
    kind.Object_Count = 0;
    GameObject* first = pool().Object_Spawn_Pos(t, kFarAway);
    ASSERT_EQ(first, kind.Objects[0]);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform().position(), kFarAway);
    for (size_t i = 1; i < kind.Objects.size(); i++) {
      EXPECT_EQ(pool().Object_Polling(t), kind.Objects[i]);
    }
    EXPECT_EQ(kind.Object_Count, 0);  // wrapped
    EXPECT_EQ(pool().Object_Polling(t), first);
    EXPECT_FALSE(first->activeSelf());  // handed out inactive, for the caller to set up
  }
}

}  // namespace
