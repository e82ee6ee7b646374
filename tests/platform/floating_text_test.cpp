// Floating numbers age together: each is live until its age reaches the lifetime, whatever the
// frame lengths, the ring overflowing or the lifetime changing; checked entry by entry against a
// plain model of every emission's age.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace {

struct Emission {
  std::string text;
  float age = 0.f;
  bool live = true;
};

TEST(FloatingTextTest, EntriesLiveUntilTheirAgeReachesTheLifetime) {
  struct Frame {
    float dt;
    int emits;  // before the frame
    float lifetime;
  };
  const Frame frames[] = {
      {0.1f, 3, 0.9f},   {0.25f, 0, 0.9f},  {0.3f, 50, 0.9f}, {0.05f, 200, 0.9f},
      {0.2f, 10, 0.9f},  {0.4f, 0, 0.9f},   {0.1f, 7, 0.3f},  {0.f, 5, 0.3f},
      {0.15f, 170, 2.f}, {0.5f, 1, 2.f},    {1.2f, 0, 2.f},   {0.1f, 0, 0.05f},
      {0.01f, 2, 0.05f}, {0.02f, 161, 1.f}, {0.7f, 0, 1.f},   {0.4f, 0, 1.f},
  };
  Scene scene;
  auto& numbers = scene.CreateObject("Numbers").AddComponent<FloatingText>();
  scene.FinishBuild();
  std::vector<Emission> model;  // the ring's slots, in the order the entries were written
  int serial = 0;
  for (const Frame& f : frames) {
    numbers.lifetime = f.lifetime;
    for (int i = 0; i < f.emits; i++) {
      std::string text = std::to_string(serial++);
      numbers.Emit(text, Vec3(0.f), Color(1.f));
      if (model.size() == FloatingText::kCapacity) model.erase(model.begin());
      model.push_back({text});
    }
    scene.Frame(f.dt);
    for (Emission& m : model) {
      if (!m.live) continue;
      m.age += f.dt;
      m.live = !(m.age >= f.lifetime);
    }
    int live = 0;
    for (const Emission& m : model) {
      live += m.live;
      bool found = false;
      for (const FloatingText::Entry& e : numbers.entries()) {
        if (std::string(e.text.data()) != m.text) continue;
        found = true;
        EXPECT_EQ(e.live, m.live) << m.text;
        if (m.live) {
          EXPECT_FLOAT_EQ(e.age, m.age) << m.text;
        }
      }
      EXPECT_TRUE(found) << m.text;
    }
    EXPECT_EQ(numbers.liveCount(), live);
  }
}

// A number emitted near one still showing takes its place; the scene's capacity bounds how
// many show at once, the oldest giving way.
TEST(FloatingTextTest, ANearNumberTakesOverAndTheCapacityBoundsTheRest) {
  struct Case {
    const char* name;
    int capacity;
    float takeover;
    std::vector<Vec3> spots;
    std::vector<std::string> shown;  // texts live afterwards, by emission number
  };
  const Case cases[] = {
      {"apart", 8, 0.8f, {Vec3(0.f), Vec3(1.f, 0.f, 0.f)}, {"0", "1"}},
      {"near", 8, 0.8f, {Vec3(0.f), Vec3(0.5f, 0.f, 0.f)}, {"1"}},
      {"near the first of two",
       8,
       0.8f,
       {Vec3(0.f), Vec3(3.f, 0.f, 0.f), Vec3(0.f, 0.7f, 0.f)},
       {"1", "2"}},
      {"no takeover", 8, 0.f, {Vec3(0.f), Vec3(0.f)}, {"0", "1"}},
      {"full",
       3,
       0.8f,
       {Vec3(0.f), Vec3(2.f, 0.f, 0.f), Vec3(4.f, 0.f, 0.f), Vec3(6.f, 0.f, 0.f)},
       {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    auto& numbers = scene.CreateObject("Numbers").AddComponent<FloatingText>();
    numbers.SetCapacity(c.capacity);
    numbers.takeover = c.takeover;
    scene.FinishBuild();
    for (size_t i = 0; i < c.spots.size(); i++)
      numbers.Emit(std::to_string(i), c.spots[i], Color(1.f));
    scene.Frame(0.1f);
    std::vector<std::string> shown;
    for (const FloatingText::Entry& e : numbers.entries()) {
      if (e.live) shown.push_back(e.text.data());
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(numbers.emitted(), uint32_t(c.spots.size())) << c.name;
  }
}

}  // namespace
