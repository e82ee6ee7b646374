// The hit pulse: up to WantSize times the resting scale and back within _upSizeTime, restarted
// rather than doubled by a second start, idle on an inactive object, endless with Always.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scene.h"
#include "ui/motion.h"

namespace {

class BounceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& o = scene.CreateObject("Box");
    o.transform().SetLocalScale(Vec3(2.f, 1.f, 2.f));
    bounce = &o.AddComponent<Bounce>();
    bounce->WantSize = 1.5f;
    bounce->_upSizeTime = 0.2f;
    scene.FinishBuild();
    Frame();
  }
  void Frame() { scene.Frame(kFrame); }
  Vec3 Scale() const { return bounce->transform().localScale(); }
  // Frames until the pulse is over; the largest x scale seen on the way.
  float RunOut(int* frames = nullptr) {
    float peak = Scale().x;
    int n = 0;
    while (bounce->Bouncing && n < 1000) {
      Frame();
      peak = std::max(peak, Scale().x);
      n++;
    }
    if (frames) *frames = n;
    return peak;
  }

  static constexpr float kFrame = 0.01f;
  Scene scene;
  Bounce* bounce = nullptr;
};

TEST_F(BounceTest, PulsesUpToWantSizeAndBackToRest) {
  EXPECT_EQ(bounce->mysize, Vec3(2.f, 1.f, 2.f));
  EXPECT_EQ(bounce->WantSize_xyz, Vec3(3.f, 1.5f, 3.f));
  bounce->Bounce_Start();
  int frames = 0;
  float peak = RunOut(&frames);
  EXPECT_NEAR(peak, 3.f, 0.05f);
  EXPECT_LE(peak, 3.f + 1e-5f);
  EXPECT_EQ(Scale(), Vec3(2.f, 1.f, 2.f));
  EXPECT_NEAR(frames, 21, 1);  // 0.2 s of 0.01 s frames, and the one that ends it
}

TEST_F(BounceTest, ASecondStartRestartsTheTimingOfTheSamePulse) {
  bounce->Bounce_Start();
  for (int i = 0; i < 15; i++) Frame();
  const int routines = scene.liveRoutineCount();
  bounce->Bounce_Start();
  EXPECT_EQ(bounce->time, 0.f);
  EXPECT_EQ(scene.liveRoutineCount(), routines);  // no second pulse
  int frames = 0;
  float peak = RunOut(&frames);
  EXPECT_LE(peak, 3.f + 1e-5f);
  EXPECT_GE(frames, 19);  // a whole pulse again from the restart
  EXPECT_EQ(Scale(), Vec3(2.f, 1.f, 2.f));
}

TEST_F(BounceTest, ASecondStartAnywhereInAPulseNeverPassesThePeak) {
  // Early, just before the peak, at it, on the way down, in the last frame.
  for (int at : {1, 9, 10, 14, 19}) {
    SCOPED_TRACE(at);
    bounce->Bounce_Start();
    float peak = Scale().x;
    for (int i = 0; i < at; i++) {
      Frame();
      peak = std::max(peak, Scale().x);
    }
    bounce->Bounce_Start();
    EXPECT_EQ(scene.liveRoutineCount(), 1);
    peak = std::max(peak, RunOut());
    EXPECT_LE(peak, 3.f + 1e-5f);
    EXPECT_EQ(Scale(), Vec3(2.f, 1.f, 2.f));
  }
}

TEST_F(BounceTest, AStartDuringTheEndlessPulseRestartsItsTiming) {
  bounce->Always = true;
  bounce->gameObject()->SetActive(false);
  bounce->gameObject()->SetActive(true);
  for (int i = 0; i < 7; i++) Frame();
  bounce->Bounce_Start();
  EXPECT_EQ(scene.liveRoutineCount(), 1);
  Frame();
  EXPECT_LT(Scale().x, 2.2f);  // back near the start of a beat
  for (int i = 0; i < 50; i++) {
    Frame();
    ASSERT_LE(Scale().x, 3.f + 1e-5f);
  }
  EXPECT_EQ(scene.liveRoutineCount(), 1);
}

TEST_F(BounceTest, AnInactiveObjectOnlyRemembersTheStartUntilEnabled) {
  bounce->gameObject()->SetActive(false);
  bounce->Bounce_Start();
  EXPECT_TRUE(bounce->Bouncing);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
  Frame();
  EXPECT_EQ(Scale(), Vec3(2.f, 1.f, 2.f));
  bounce->gameObject()->SetActive(true);
  EXPECT_FALSE(bounce->Bouncing);
}

TEST_F(BounceTest, ResetStopsAPulseWhereItStands) {
  bounce->Bounce_Start();
  for (int i = 0; i < 5; i++) Frame();
  const Vec3 at = Scale();
  bounce->resetAnim();
  for (int i = 0; i < 30; i++) Frame();
  EXPECT_EQ(Scale(), at);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(BounceTest, AlwaysPulsesForAsLongAsTheObjectIsActive) {
  bounce->Always = true;
  bounce->gameObject()->SetActive(false);
  bounce->gameObject()->SetActive(true);
  int grew = 0, rested = 0;
  for (int i = 0; i < 100; i++) {
    Frame();
    grew += Scale().x > 2.5f;
    rested += Scale().x < 2.25f;
    ASSERT_LE(Scale().x, 3.f + 1e-5f);
  }
  // Five pulses of 0.2 s in one second.
  EXPECT_GE(grew, 10);
  EXPECT_GE(rested, 5);
  bounce->gameObject()->SetActive(false);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(BounceTest, FitTakesTheRestingScaleGiven) {
  bounce->Size_reload_Fit(Vec3(4.f));
  bounce->Bounce_Start();
  EXPECT_NEAR(RunOut(), 6.f, 0.1f);
  EXPECT_EQ(Scale(), Vec3(4.f));
}

}  // namespace
