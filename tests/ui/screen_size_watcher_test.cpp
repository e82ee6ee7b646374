// The interface canvas matches the screen's height only once the screen is wider than 16:9.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/widgets.h"
#include "ui/motion.h"

namespace {

TEST(ScreenSizeWatcherTest, MatchesHeightOnlyOnceTheScreenIsWiderThan16By9) {
  struct Case {
    Vec2 screen;
    float match;
  };
  const Case cases[] = {
      {{1080.f, 1920.f}, 0.f},                          // the reference portrait screen
      {{540.f, 960.f}, 0.f},   {{1000.f, 600.f}, 0.f},  // wider than tall, but under 16:9
      {{1920.f, 1080.f}, 0.f},                          // 1.7777: just under the 1.778 threshold
      {{2000.f, 1080.f}, 1.f}, {{2400.f, 1080.f}, 1.f}, {{0.f, 0.f}, 0.f},
  };
  Scene scene;
  GameObject& ui = scene.CreateObject("UI");
  Canvas& canvas = ui.AddComponent<Canvas>();
  ui.AddComponent<ScreenSizeWatcher>().canvasScaler = &canvas;
  scene.FinishBuild();
  for (const Case& c : cases) {
    scene.input().screenSize = c.screen;
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(canvas.matchWidthOrHeight, c.match) << c.screen.x << "x" << c.screen.y;
  }
}

TEST(ScreenSizeWatcherTest, LeavesTheCanvasAloneWhileTheScreenKeepsItsSize) {
  Scene scene;
  GameObject& ui = scene.CreateObject("UI");
  Canvas& canvas = ui.AddComponent<Canvas>();
  ui.AddComponent<ScreenSizeWatcher>().canvasScaler = &canvas;
  scene.FinishBuild();
  scene.input().screenSize = Vec2(2400.f, 1080.f);
  scene.Frame(1.f / 60.f);
  ASSERT_EQ(canvas.matchWidthOrHeight, 1.f);
  canvas.matchWidthOrHeight = 0.5f;  // set by someone else: kept until the screen changes
  scene.Frame(1.f / 60.f);
  EXPECT_EQ(canvas.matchWidthOrHeight, 0.5f);
  scene.input().screenSize = Vec2(540.f, 960.f);
  scene.Frame(1.f / 60.f);
  EXPECT_EQ(canvas.matchWidthOrHeight, 0.f);
}

}  // namespace
