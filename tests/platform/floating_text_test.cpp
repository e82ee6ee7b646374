// Floating numbers age together: each is live until its age reaches the lifetime, whatever the
// frame lengths, the ring overflowing or the lifetime changing; checked entry by entry against a
// plain model of every emission's age.
#include <gtest/gtest.h>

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

}  // namespace
