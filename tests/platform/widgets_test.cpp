// The stick reading: never longer than 1, whatever the input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/widgets.h"

namespace {

TEST(VirtualJoystickTest, ReadingIsClampedToTheUnitCircle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    Vec2 in, out;
  } cases[] = {
      {{0.5f, 0.f}, {0.5f, 0.f}}, {{3.f, 4.f}, {0.6f, 0.8f}},
      {{1e30f, 0.f}, {1.f, 0.f}}, {{-1e30f, 1e30f}, {-0.70710677f, 0.70710677f}},
      {{nan, 0.5f}, {0.f, 0.f}},  {{0.f, 0.f}, {0.f, 0.f}},
  };
  for (const auto& c : cases) {
    VirtualJoystick stick;
    stick.SetValue(c.in);
    EXPECT_NEAR(stick.value().x, c.out.x, 1e-6f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(stick.value().y, c.out.y, 1e-6f) << c.in.x << "," << c.in.y;
  }
}

}  // namespace
