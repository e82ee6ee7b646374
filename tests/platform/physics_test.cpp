// Physics queries and body motion on the ground plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace {

constexpr int kOre = 3;
constexpr int kBullet = 4;
constexpr int kPlayer = 5;

struct ContactLog : Component {
  std::vector<Collider*> touched;
  void OnTriggerEnter(Collider& other) { touched.push_back(&other); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Collider& Box(Vec3 pos, Vec3 size = Vec3(0.5f), int layer = kOre, GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject("box", parent);
    o.layer = layer;
    o.transform().SetLocalPosition(pos);
    auto& c = o.AddComponent<Collider>();
    c.size = size;
    return c;
  }
  Collider& Ball(Vec3 pos, float r, int layer, bool trigger) {
    GameObject& o = scene.CreateObject("ball");
    o.layer = layer;
    o.transform().SetLocalPosition(pos);
    auto& c = o.AddComponent<Collider>();
    c.shape = ColliderShape::Sphere;
    c.radius = r;
    c.isTrigger = trigger;
    return c;
  }
  Physics& physics() { return scene.physics(); }
  Scene scene;
};

TEST_F(PhysicsTest, RaycastFindsNearestHitWithinLengthAndMask) {
  Box({0, 0.5f, 3});
  Collider& near = Box({0, 0.5f, 2});
  Box({0, 0.5f, 1}, Vec3(0.5f), kPlayer);  // masked out
  scene.FinishBuild();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0.5f, 0}, {0, 0, 1}, 10.f, LayerBit(kOre), hit));
  EXPECT_EQ(hit.collider, &near);
  EXPECT_NEAR(hit.distance, 1.75f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-6f);
  EXPECT_FALSE(physics().Raycast({0, 0.5f, 0}, {0, 0, 1}, 1.7f, LayerBit(kOre), hit));
  EXPECT_FALSE(physics().Raycast({0, 0.5f, 0}, {0, 0, -1}, 10.f, LayerBit(kOre), hit));
}

TEST_F(PhysicsTest, LongDiagonalRayCrossesManyCells) {
  Collider& target = Box({20, 0.5f, 20});
  scene.FinishBuild();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0.5f, 0}, {1, 0, 1}, 40.f, kAllLayers, hit));
  EXPECT_EQ(hit.collider, &target);
}

TEST_F(PhysicsTest, OverlapSphereFillsCallerBufferAndRespectsRadius) {
  std::vector<Collider*> grid;
  for (int x = 0; x < 10; x++) {
    for (int z = 0; z < 10; z++) grid.push_back(&Box({x * 0.5f, 0.5f, z * 0.5f}));
  }
  scene.FinishBuild();
  std::array<Collider*, 100> buf{};
  // Radius 0 only finds boxes that contain the point.
  EXPECT_EQ(physics().OverlapSphere({0.05f, 0.5f, 0.05f}, 0.f, buf, kAllLayers), 1);
  EXPECT_EQ(buf[0], grid[0]);
  // A point on a shared face touches both boxes.
  EXPECT_EQ(physics().OverlapSphere({0.25f, 0.5f, 0.f}, 0.f, buf, kAllLayers), 2);
  // Boxes whose nearest point lies within 1 of a point on a corner shared by four boxes.
  EXPECT_EQ(physics().OverlapSphere({2.25f, 0.5f, 2.25f}, 1.f, buf, kAllLayers), 24);
  std::array<Collider*, 5> small{};
  EXPECT_EQ(physics().OverlapSphere({2.25f, 0.5f, 2.25f}, 10.f, small, kAllLayers), 5);
  EXPECT_EQ(physics().OverlapSphere({2.25f, 0.5f, 2.25f}, 10.f, buf, LayerBit(kPlayer)), 0);
}

TEST_F(PhysicsTest, OverlapSphereAgreesWithEveryBoxChecked) {
  // Boxes on both sides of the origin, some on cell boundaries and some straddling them, so a
  // cell taken on the wrong side of zero loses colliders that a check of every box finds.
  std::vector<Collider*> boxes;
  for (int x = -6; x <= 6; x++) {
    for (int z = -6; z <= 6; z++) {
      float size = (x + z) % 3 == 0 ? 0.7f : 0.5f;
      boxes.push_back(&Box({x * 0.5f - 0.001f * float(z), 0.5f, z * 0.5f}, Vec3(size)));
    }
  }
  scene.FinishBuild();
  const struct {
    Vec3 at;
    float radius;
  } queries[] = {
      {{0.f, 0.5f, 0.f}, 0.3f},          {{-0.999f, 0.5f, -1.001f}, 0.f},
      {{-1.f, 0.5f, 1.f}, 0.05f},        {{-2.5f, 0.5f, -0.25f}, 0.6f},
      {{-3.2f, 0.5f, 2.9f}, 0.4f},       {{1.0001f, 0.5f, -1.9999f}, 0.2f},
      {{-0.0001f, 0.5f, -0.0001f}, 0.f}, {{2.75f, 0.5f, -2.75f}, 1.1f},
  };
  std::array<Collider*, 200> buf{};
  for (const auto& q : queries) {
    int found = physics().OverlapSphere(q.at, q.radius, buf, kAllLayers);
    std::vector<Collider*> got(buf.begin(), buf.begin() + found), want;
    for (Collider* b : boxes) {
      Vec3 p = glm::clamp(q.at, b->bounds().min, b->bounds().max);
      if (glm::dot(p - q.at, p - q.at) <= q.radius * q.radius) want.push_back(b);
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << q.at.x << "," << q.at.z << " r " << q.radius;
  }
}

TEST_F(PhysicsTest, MovedAndDeactivatedCollidersAreSeenAtNewState) {
  GameObject& chunk = scene.CreateObject("chunk");
  Collider& ore = Box({0.25f, 0.5f, 0.25f}, Vec3(0.5f), kOre, &chunk);
  scene.FinishBuild();
  std::array<Collider*, 4> buf{};
  ASSERT_EQ(physics().OverlapSphere({0.25f, 0.5f, 0.25f}, 0.1f, buf, kAllLayers), 1);
  chunk.transform().SetLocalPosition({100, 0, -50});  // a recentre moves the parent only
  EXPECT_EQ(physics().OverlapSphere({0.25f, 0.5f, 0.25f}, 0.1f, buf, kAllLayers), 0);
  ASSERT_EQ(physics().OverlapSphere({100.25f, 0.5f, -49.75f}, 0.1f, buf, kAllLayers), 1);
  EXPECT_EQ(buf[0], &ore);
  ore.gameObject()->SetActive(false);
  EXPECT_EQ(physics().OverlapSphere({100.25f, 0.5f, -49.75f}, 0.1f, buf, kAllLayers), 0);
  ore.gameObject()->SetActive(true);
  EXPECT_EQ(physics().OverlapSphere({100.25f, 0.5f, -49.75f}, 0.1f, buf, kAllLayers), 1);
}

TEST_F(PhysicsTest, FastTriggerCannotPassThroughThinTarget) {
  Collider& wall = Box({0, 0.5f, 5}, {2.f, 1.f, 0.1f});
  Collider& bullet = Ball({0, 0.5f, 0}, 0.05f, kBullet, true);
  auto& rb = bullet.gameObject()->AddComponent<Rigidbody>();
  auto& log = bullet.gameObject()->AddComponent<ContactLog>();
  scene.FinishBuild();
  rb.velocity = {0, 0, 200};  // 4 units per step: far more than the wall is thick
  physics().Step(0.02f);
  physics().Step(0.02f);
  ASSERT_EQ(log.touched.size(), 1u);
  EXPECT_EQ(log.touched[0], &wall);
  // The step ends where it touched, in front of the wall.
  EXPECT_LT(bullet.transform().position().z, 5.f);
  EXPECT_GT(bullet.transform().position().z, 4.8f);
  physics().Step(0.02f);
  EXPECT_EQ(log.touched.size(), 1u);  // entered once, not on every step
}

TEST_F(PhysicsTest, LayerMatrixFiltersContacts) {
  Box({0, 0.5f, 1}, Vec3(0.5f), kPlayer);
  Collider& bullet = Ball({0, 0.5f, 0}, 0.05f, kBullet, true);
  auto& rb = bullet.gameObject()->AddComponent<Rigidbody>();
  auto& log = bullet.gameObject()->AddComponent<ContactLog>();
  physics().SetLayerCollision(kBullet, kPlayer, false);
  scene.FinishBuild();
  rb.velocity = {0, 0, 50};
  for (int i = 0; i < 5; i++) physics().Step(0.02f);
  EXPECT_TRUE(log.touched.empty());
  EXPECT_NEAR(bullet.transform().position().z, 5.f, 1e-4f);
}

TEST_F(PhysicsTest, SolidBodyIsBlockedAndSlidesAlongWall) {
  Box({0, 0.5f, 1}, {4.f, 1.f, 0.5f});  // wall across +z
  Collider& player = Ball({0, 0.5f, 0}, 0.3f, kPlayer, false);
  auto& rb = player.gameObject()->AddComponent<Rigidbody>();
  scene.FinishBuild();
  rb.velocity = {1, 0, 1};  // diagonally into the wall
  for (int i = 0; i < 100; i++) physics().Step(0.02f);
  Vec3 p = player.transform().position();
  EXPECT_LE(p.z, 1.f - 0.25f - 0.3f + 1e-4f);  // never inside the wall
  EXPECT_GT(p.x, 1.5f);                        // kept moving along it
}

}  // namespace
