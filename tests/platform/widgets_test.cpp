// The stick reading: never longer than 1, whatever the input; a drag area's press, click and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/scene.h"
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

// A strip of buttons on a drag area, as the boss stage picker is: on a 540-pixel-wide screen the
// canvas is twice the screen, so a canvas unit is half a pixel.
class DragAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& root = scene.CreateObject("UI");
    root.AddComponent<Canvas>();
    GameObject& strip = scene.CreateObject("Strip", &root);
    strip.AddComponent<RectTransform>().Place(Vec2(0.5f), Vec2(0.f), Vec2(900.f, 150.f));
    strip.AddComponent<Image>();
    drag = &strip.AddComponent<DragArea>();
    drag->onBeginDrag = [this] { begun++; };
    drag->onDrag = [this](Vec2 px) { moved += px; };
    drag->onEndDrag = [this] { ended++; };
    GameObject& label = scene.CreateObject("Label", &strip);
    label.AddComponent<RectTransform>().Place(Vec2(0.5f), Vec2(0.f), Vec2(100.f, 120.f));
    label.AddComponent<Image>();
    button = &label.AddComponent<Button>();
    button->AddOnClick([this] { clicks++; });
    scene.FinishBuild();
    scene.input().screenSize = Vec2(540.f, 960.f);
    input.SetCanvasSize(Vec2(1080.f, 1920.f));
  }

  Scene scene;
  UiInput input{scene};
  DragArea* drag = nullptr;
  Button* button = nullptr;
  int begun = 0, ended = 0, clicks = 0;
  Vec2 moved{0.f};
};

TEST_F(DragAreaTest, APressOnItsButtonClicksUntilTheFingerTravelsThenItDrags) {
  const Vec2 at(540.f, 960.f);
  const struct {
    float travel;  // canvas units, in moves of 10
    bool drags;
  } kCases[] = {{0.f, false}, {10.f, false}, {20.f, true}, {-300.f, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.travel);
    begun = ended = clicks = 0;
    moved = Vec2(0.f);
    input.PointerDown(3, at);
    EXPECT_TRUE(button->pressed());
    const int moves = int(std::abs(c.travel) / 10.f);
    for (int i = 1; i <= moves; i++)
      input.PointerMove(3, at + Vec2(std::copysign(10.f, c.travel) * float(i), 0.f));
    EXPECT_EQ(button->pressed(), !c.drags);
    EXPECT_EQ(drag->dragging(), c.drags);
    input.PointerUp(3, at + Vec2(c.travel, 0.f));
    EXPECT_EQ(clicks, c.drags ? 0 : 1);
    EXPECT_EQ(begun, c.drags ? 1 : 0);
    EXPECT_EQ(ended, c.drags ? 1 : 0);
    // The whole travel from the press, in screen pixels, once the drag has begun.
    EXPECT_FLOAT_EQ(moved.x, c.drags ? c.travel * 0.5f : 0.f);
    EXPECT_FALSE(drag->dragging());
  }
}

TEST_F(DragAreaTest, TheMouseDragsItAsAFingerDoesAndOtherFingersLeaveItAlone) {
  const Vec2 at(600.f, 960.f);  // beside the button, on the strip itself
  ASSERT_TRUE(input.MouseDown(0, at));
  input.PointerMove(0, at + Vec2(-40.f, 5.f));
  // A second finger moving elsewhere is not this drag.
  input.PointerMove(1, at + Vec2(400.f, 0.f));
  input.PointerUp(0, at + Vec2(-40.f, 5.f));
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_FLOAT_EQ(moved.x, -20.f);
  EXPECT_FLOAT_EQ(moved.y, 2.5f);
  EXPECT_EQ(clicks, 0);
}
