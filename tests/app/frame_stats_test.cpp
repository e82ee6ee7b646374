// The frame-rate readout averages whole half-second windows of frames and says nothing before
// the first one has closed.
#include <gtest/gtest.h>

#include <string>

#include "app/draw/frame_stats.h"

namespace {

TEST(FrameStatsTest, ReadsTheMeanOfEachHalfSecond) {
  struct Phase {
    int frames;
    double period, work;
    const char* shown;  // after the phase
  };
  const Phase phases[] = {
      {20, 1.0 / 60.0, 0.004, ""},  // a third of a second: no window closed yet
      {10, 1.0 / 60.0, 0.004, "60 fps  16.7 ms  work 4.0 ms"},
      {19, 0.025, 0.02, "60 fps  16.7 ms  work 4.0 ms"},  // the next window still open
      {1, 0.025, 0.02, "40 fps  25.0 ms  work 20.0 ms"},
      {2, 0.3, 0.1, "3 fps  300.0 ms  work 100.0 ms"},  // a stall is one long window
  };
  FrameStats stats;
  for (const Phase& p : phases) {
    for (int i = 0; i < p.frames; i++) stats.Add(p.period, p.work);
    EXPECT_EQ(std::string(stats.text()), p.shown) << p.frames << " frames of " << p.period;
  }
}

}  // namespace

namespace {

// The page's timings average the newest 60 frames: older ones drop out as new ones come.
TEST(FrameTimingsTest, AveragesTheNewestSixtyFrames) {
  FrameTimings t;
  EXPECT_EQ(t.stepMs(), 0.0);
  t.Add(0.002, 0.010);
  EXPECT_NEAR(t.stepMs(), 2.0, 1e-9);
  EXPECT_NEAR(t.frameMs(), 10.0, 1e-9);
  for (int i = 1; i < FrameTimings::kFrames; i++) t.Add(0.004, 0.010);
  EXPECT_NEAR(t.stepMs(), (2.0 + 59 * 4.0) / 60.0, 1e-9);
  // A slow stretch fills the window and then is all it holds.
  for (int i = 0; i < FrameTimings::kFrames * 3 + 7; i++) t.Add(0.001, 0.030);
  EXPECT_NEAR(t.stepMs(), 1.0, 1e-9);
  EXPECT_NEAR(t.frameMs(), 30.0, 1e-9);
}

}  // namespace
