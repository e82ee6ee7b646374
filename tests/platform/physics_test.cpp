// Physics queries and body motion on the ground plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics.h"
#include "platform/random.h"
#include "platform/ray_shapes.h"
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

TEST(RaycastWalkTest, NearerTouchInALaterCellWinsOverFartherOneFoundEarlier) {
  // A ball standing in the ray's first cell and the next, which the ray meets only in the next
  // one, and a thin box in that next cell only, nearer along the ray: the walk finds the ball
  // first and must not stop at it. The same layout turned to each direction.
  struct Case {
    Vec3 origin, dir, ball, box;
  };
  const Case cases[] = {
      {{0.1f, 0.5f, 0.5f}, {1, 0, 0}, {1.2f, 0.5f, 0.04f}, {1.03f, 0.5f, 0.5f}},
      {{-0.1f, 0.5f, -0.5f}, {-1, 0, 0}, {-1.2f, 0.5f, -0.04f}, {-1.03f, 0.5f, -0.5f}},
      {{0.5f, 0.5f, 0.1f}, {0, 0, 1}, {0.04f, 0.5f, 1.2f}, {0.5f, 0.5f, 1.03f}},
      {{-0.5f, 0.5f, -0.1f}, {0, 0, -1}, {-0.04f, 0.5f, -1.2f}, {-0.5f, 0.5f, -1.03f}},
  };
  for (const Case& c : cases) {
    Scene s;
    GameObject& ball = s.CreateObject("ball");
    ball.transform().SetLocalPosition(c.ball);
    auto& sphere = ball.AddComponent<Collider>();
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = 0.48f;
    GameObject& box = s.CreateObject("box");
    box.transform().SetLocalPosition(c.box);
    auto& thin = box.AddComponent<Collider>();
    thin.size = Vec3(0.04f);
    s.FinishBuild();
    RaycastHit hit;
    ASSERT_TRUE(s.physics().Raycast(c.origin, c.dir, 10.f, kAllLayers, hit));
    EXPECT_EQ(hit.collider, &thin) << "ray along " << c.dir.x << ", " << c.dir.z;
    EXPECT_NEAR(hit.distance, 0.91f, 1e-5f);
  }
}

TEST_F(PhysicsTest, RaycastRefusesEmptyDirectionAndNegativeLength) {
  Box({0, 0.5f, 0});
  scene.FinishBuild();
  RaycastHit hit;
  EXPECT_FALSE(physics().Raycast({0, 0.5f, 0}, {0, 0, 0}, 10.f, kAllLayers, hit));
  EXPECT_FALSE(physics().Raycast({0, 0.5f, 0}, {1, 0, 0}, -1.f, kAllLayers, hit));
  EXPECT_EQ(hit.collider, nullptr);
  // Zero length still finds the box it starts in.
  EXPECT_TRUE(physics().Raycast({0, 0.5f, 0}, {1, 0, 0}, 0.f, kAllLayers, hit));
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

// A solid body (a ball on its own layer, standing on the ground like the player) among boxes,
// moved at the fixed step.
class Walker {
 public:
  Walker(Vec3 start, float radius) : start_(start), radius_(radius) {}

  void AddBox(Vec3 center, Vec3 size) {
    GameObject& o = scene_.CreateObject("box");
    o.layer = kOre;
    o.transform().SetLocalPosition(center);
    o.AddComponent<Collider>().size = size;
  }
  // Ores of the given edge in a square of n x n cells around the cell [0, edge] x [0, edge].
  void AddOres(float edge, int n, bool middle) {
    for (int i = -n / 2; i <= n / 2; i++) {
      for (int j = -n / 2; j <= n / 2; j++) {
        if (middle || i != 0 || j != 0) {
          AddBox({edge * (float(i) + 0.5f), 0.5f, edge * (float(j) + 0.5f)}, {edge, 1.f, edge});
        }
      }
    }
  }
  // Steps with the velocity; returns the farthest the body got from where it started.
  float Walk(Vec3 velocity, int steps) {
    if (!rb_) Build();
    rb_->velocity = velocity;
    float farthest = 0.f;
    for (int i = 0; i < steps; i++) {
      scene_.physics().Step(0.02f);
      farthest = std::max(farthest, glm::length(position() - start_));
    }
    return farthest;
  }
  Vec3 position() const { return rb_->transform().position(); }

 private:
  void Build() {
    GameObject& o = scene_.CreateObject("player");
    o.layer = kPlayer;
    o.transform().SetLocalPosition(start_);
    auto& c = o.AddComponent<Collider>();
    c.shape = ColliderShape::Sphere;
    c.radius = radius_;
    c.center = {0.f, 0.5f, 0.f};
    rb_ = &o.AddComponent<Rigidbody>();
    scene_.FinishBuild();
  }

  Scene scene_;
  Vec3 start_;
  float radius_;
  Rigidbody* rb_ = nullptr;
};

TEST(SolidBodyTest, WalksFreelyStopsAtWallsAndCorners) {
  struct Case {
    const char* name;
    std::vector<std::pair<Vec3, Vec3>> boxes;  // centre, size
    Vec3 start, velocity, end;
    float tolerance;
  };
  const std::pair<Vec3, Vec3> wall_z{{0, 0.5f, 1}, {10, 1, 0.5f}};  // near side at z = 0.75
  const std::pair<Vec3, Vec3> wall_x{{1, 0.5f, 0}, {0.5f, 1, 10}};  // near side at x = 0.75
  // A corridor from z = 1 on, between x = 0 and x = 0.62.
  const std::pair<Vec3, Vec3> left{{-0.5f, 0.5f, 3}, {1, 1, 4}}, right{{1.12f, 0.5f, 3}, {1, 1, 4}};
  const Case cases[] = {
      {"nothing in the way", {}, {0, 0, 0}, {1, 0, 0.5f}, {2, 0, 1}, 1e-4f},
      {"straight into a wall", {wall_z}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0.45f}, 1e-4f},
      {"along a wall", {wall_z}, {0, 0, 0}, {1, 0, 1}, {2, 0, 0.45f}, 1e-4f},
      {"along the end of a box", {right}, {1, 0, 0}, {0.3f, 0, 1}, {1.6f, 0, 0.7f}, 1e-4f},
      {"into an inside corner", {wall_z, wall_x}, {0, 0, 0}, {1, 0, 1}, {0.45f, 0, 0.45f}, 1e-4f},
      // Round the corner at its mouth and down it against the far wall, slowed a little there.
      {"into a corridor it just fits",
       {left, right},
       {1, 0, 0},
       {-0.6f, 0, 1},
       {0.3f, 0, 1.85f},
       0.15f},
  };
  for (const Case& c : cases) {
    Walker w(c.start, 0.3f);
    for (const auto& [center, size] : c.boxes) w.AddBox(center, size);
    w.Walk(c.velocity, 100);
    Vec3 p = w.position();
    EXPECT_NEAR(p.x, c.end.x, 1e-4f) << c.name;
    EXPECT_NEAR(p.z, c.end.z, c.tolerance) << c.name;
  }
}

TEST(SolidBodyTest, EnclosedBodyIsNotFlungAcrossTheField) {
  // Ores refilled around a standing player: the hole left for it narrower than it is, or its own
  // cell filled too.
  struct Layout {
    const char* name;
    float edge, radius;
    int n;
    bool middle;
    Vec2 start;  // in its cell, as a fraction of the edge
  };
  const Vec2 mid(0.51f, 0.52f);
  const Layout layouts[] = {
      {"ring of ores around a hole narrower than the body", 0.5f, 0.35f, 3, false, mid},
      {"3 x 3 block of ores", 0.5f, 0.35f, 3, true, mid},
      {"3 x 3 block of unit boxes", 1.f, 0.3f, 3, true, mid},
      {"field of ores", 0.5f, 0.35f, 15, true, mid},
      {"field of unit boxes, near a side of its cell", 1.f, 0.35f, 15, true, {0.2f, 0.52f}},
  };
  const Vec3 sticks[] = {{0, 0, 0}, {3, 0, 0}, {2, 0, -2}};
  for (const Layout& l : layouts) {
    for (Vec3 stick : sticks) {
      Walker w({l.start.x * l.edge, 0, l.start.y * l.edge}, l.radius);
      w.AddOres(l.edge, l.n, l.middle);
      EXPECT_LE(w.Walk(stick, 300), l.radius) << l.name << ", stick " << stick.x << ", " << stick.z;
    }
  }
}

TEST(SolidBodyTest, BodyOverlappingOneBoxIsPushedOutToTheNearSideAndStaysThere) {
  const float r = 0.3f, d = r / std::sqrt(2.f);
  struct Case {
    const char* name;
    Vec3 start, end;
  };
  const Case cases[] = {
      {"centre outside", {-0.65f, 0, 0.1f}, {-0.8f, 0, 0.1f}},
      {"centre just inside", {0.1f, 0, 0.45f}, {0.1f, 0, 0.8f}},
      {"centre deeper inside", {-0.3f, 0, 0}, {-0.8f, 0, 0}},
      {"over a corner", {0.6f, 0, -0.6f}, {0.5f + d, 0, -0.5f - d}},
  };
  for (const Case& c : cases) {
    Walker w(c.start, r);
    w.AddBox({0, 0.5f, 0}, {1, 1, 1});
    w.Walk({0, 0, 0}, 1);
    Vec3 out = w.position();
    EXPECT_NEAR(out.x, c.end.x, 1e-5f) << c.name;
    EXPECT_NEAR(out.z, c.end.z, 1e-5f) << c.name;
    w.Walk({0, 0, 0}, 200);
    EXPECT_EQ(w.position(), out) << c.name;
    // Walking straight back into the box keeps it outside.
    w.Walk(glm::normalize(c.start - c.end) * 2.f, 100);
    EXPECT_NEAR(w.position().x, c.end.x, 1e-4f) << c.name;
    EXPECT_NEAR(w.position().z, c.end.z, 1e-4f) << c.name;
  }
}

// --- every ray against every collider ------------------------------------------------------

// The reference answer to a ray cast: the physics' own box and sphere tests against every enabled
// collider, the nearest kept, equal distances going to the earlier collider.
bool EveryColliderRaycast(const std::vector<Collider*>& all, Vec3 o, Vec3 dir, float max_t,
                          LayerMask mask, RaycastHit& hit) {
  Vec3 d = dir / glm::length(dir);
  bool found = false;
  for (Collider* c : all) {
    if (!c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
    if (!(mask & LayerBit(c->gameObject()->layer))) continue;
    float t;
    Vec3 n;
    const Bounds& b = c->bounds();
    bool touched = c->shape == ColliderShape::Sphere
                       ? ray_shapes::RaySphere(o, d, b.center(), b.extents().x, max_t, t, n)
                       : ray_shapes::RayBox(o, d, b, max_t, t, n);
    if (touched && (!found || t < hit.distance)) {
      hit = {c, o + d * t, n, t};
      found = true;
    }
  }
  return found;
}

// Boxes and balls of every size around the origin: ore-like unit and half boxes on the grid, free
// boxes, boxes whose far side ends just past a cell line, balls, and colliders too big for the
// grid; on three layers, some switched off.
class RandomLayout {
 public:
  explicit RandomLayout(uint64_t seed) : rng_(seed) {
    for (int i = 0; i < 140; i++) Add();
    scene_.FinishBuild();
    for (Collider* c : colliders_) {
      if (rng_.Range(0, 20) == 0) c->SetEnabled(false);
      if (rng_.Range(0, 30) == 0) c->gameObject()->SetActive(false);
    }
  }

  Physics& physics() { return scene_.physics(); }
  const std::vector<Collider*>& colliders() const { return colliders_; }
  EngineRandom& rng() { return rng_; }

 private:
  void Add() {
    GameObject& o = scene_.CreateObject("c");
    o.layer = kOre + rng_.Range(0, 3);
    auto& c = o.AddComponent<Collider>();
    colliders_.push_back(&c);
    float y = rng_.Range(-0.5f, 2.f);
    Vec3 pos(rng_.Range(-10.f, 10.f), y, rng_.Range(-10.f, 10.f));
    switch (rng_.Range(0, 6)) {
      case 0: {  // an ore on the grid of whole or half units
        float edge = rng_.Range(0, 2) ? 1.f : 0.5f;
        pos.x = edge * (float(rng_.Range(-20, 20)) + 0.5f);
        pos.z = edge * (float(rng_.Range(-20, 20)) + 0.5f);
        c.size = Vec3(edge, 1.f, edge);
        break;
      }
      case 1:
        c.size = Vec3(rng_.Range(0.05f, 2.5f), rng_.Range(0.2f, 2.f), rng_.Range(0.05f, 2.5f));
        break;
      case 2:  // too big for the grid
        c.size = Vec3(rng_.Range(2.5f, 6.f), rng_.Range(0.2f, 2.f), rng_.Range(2.5f, 6.f));
        break;
      case 3: {  // ends less than the grid's 1e-4 trim past a cell line
        float max_x = float(rng_.Range(-10, 10)) + rng_.Range(1e-5f, 9e-5f);
        float min_x = max_x - rng_.Range(0.2f, 1.5f);
        pos.x = (min_x + max_x) * 0.5f;
        c.size = Vec3(max_x - min_x, 1.f, rng_.Range(0.2f, 1.5f));
        break;
      }
      default:
        c.shape = ColliderShape::Sphere;
        c.radius = rng_.Range(0, 4) ? rng_.Range(0.05f, 1.f) : rng_.Range(1.f, 3.f);
        break;
    }
    o.transform().SetLocalPosition(pos);
  }

  Scene scene_;
  EngineRandom rng_;
  std::vector<Collider*> colliders_;
};

// A ray from somewhere in or around the layout: on cell lines and corners, inside colliders, far
// outside; along the axes, exactly diagonal, nearly along an axis, toward a collider, anywhere;
// short, empty and enormous.
struct Ray {
  Vec3 origin, dir;
  float max_distance;
  LayerMask mask;
};

Vec3 RandomOrigin(RandomLayout& layout) {
  EngineRandom& r = layout.rng();
  float y = r.Range(-0.5f, 2.5f);
  switch (r.Range(0, 5)) {
    case 0:  // a cell corner
      return {float(r.Range(-12, 13)), y, float(r.Range(-12, 13))};
    case 1:  // a cell line
      return {float(r.Range(-12, 13)), y, r.Range(-12.f, 12.f)};
    case 2: {  // inside a collider, or on one of its sides
      const auto& all = layout.colliders();
      const Bounds& b = all[size_t(r.Range(0, int(all.size())))]->bounds();
      Vec3 c = b.center();
      const Vec3 points[] = {c, {b.min.x, c.y, c.z}, {b.max.x, c.y, c.z}, {c.x, c.y, b.max.z}};
      return points[r.Range(0, 4)];
    }
    case 3:  // far out
      return {r.Range(-300.f, 300.f), y, r.Range(-300.f, 300.f)};
    default:
      return {r.Range(-13.f, 13.f), y, r.Range(-13.f, 13.f)};
  }
}

Vec3 RandomDirection(RandomLayout& layout, Vec3 origin) {
  EngineRandom& r = layout.rng();
  auto sign = [&] { return r.Range(0, 2) ? 1.f : -1.f; };
  Vec3 d;
  switch (r.Range(0, 6)) {
    case 0:
      d = r.Range(0, 2) ? Vec3(sign(), 0.f, 0.f) : Vec3(0.f, 0.f, sign());
      break;
    case 1:
      d = Vec3(sign(), r.Range(0, 2) ? 0.f : 0.5f * sign(), sign());
      break;
    case 2:
      d = Vec3(sign(), 0.f, sign() * r.Range(0.f, 1e-5f));
      break;
    case 3: {
      const auto& all = layout.colliders();
      d = all[size_t(r.Range(0, int(all.size())))]->bounds().center() - origin;
      break;
    }
    case 4:
      d = Vec3(0.f, sign(), 0.f);
      break;
    default:
      d = Vec3(r.Range(-1.f, 1.f), r.Range(-0.3f, 0.3f), r.Range(-1.f, 1.f));
      break;
  }
  if (glm::length(d) < 1e-3f) d = Vec3(1.f, 0.f, 0.f);
  return d * r.Range(0.1f, 5.f);  // the cast takes any length of direction
}

Ray RandomRay(RandomLayout& layout) {
  EngineRandom& r = layout.rng();
  Ray ray;
  ray.origin = RandomOrigin(layout);
  ray.dir = RandomDirection(layout, ray.origin);
  const float lengths[] = {0.f, 1e6f, 1e30f, r.Range(0.5f, 5.f), r.Range(0.5f, 30.f)};
  ray.max_distance = lengths[r.Range(0, 5)];
  ray.mask = r.Range(0, 3) ? kAllLayers : LayerMask(r.Range(0, 8)) << kOre;
  return ray;
}

TEST(RaycastWalkTest, AnswersAsTestingEveryCollider) {
  int failures = 0;
  for (uint64_t seed = 1; seed <= 25 && failures < 5; seed++) {
    RandomLayout layout(seed);
    for (int i = 0; i < 400 && failures < 5; i++) {
      Ray ray = RandomRay(layout);
      RaycastHit got, want;
      bool hit = layout.physics().Raycast(ray.origin, ray.dir, ray.max_distance, ray.mask, got);
      bool expected = EveryColliderRaycast(layout.colliders(), ray.origin, ray.dir,
                                           ray.max_distance, ray.mask, want);
      bool same = hit == expected &&
                  (!hit || (got.collider == want.collider && got.distance == want.distance &&
                            got.point == want.point && got.normal == want.normal));
      if (same) continue;
      failures++;
      ADD_FAILURE() << "layout " << seed << " ray " << i << " from " << ray.origin.x << ", "
                    << ray.origin.y << ", " << ray.origin.z << " along " << ray.dir.x << ", "
                    << ray.dir.y << ", " << ray.dir.z << " up to " << ray.max_distance << " mask "
                    << ray.mask << ": hit " << hit << " at " << got.distance << ", expected "
                    << expected << " at " << want.distance;
    }
  }
}

}  // namespace
