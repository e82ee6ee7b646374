// The world's quality steps: down a level a window of slow frames at a time, up again after a
// run of frames within budget, and a failed try up waits twice as long before the next.
#include "app/draw/quality.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFast = QualityStep::kBudget;        // a display's vsync'd 60 Hz
constexpr double kSlow = QualityStep::kBudget * 2.0;  // 30 fps

int Feed(QualityStep& q, double period, int frames) {
  for (int i = 0; i < frames; i++) q.Add(period);
  return int(&q.level() - q.levels().data());
}

TEST(QualityStep, LevelsGoFromTheMostSamplesDownToHalfScale) {
  QualityStep q(4);
  ASSERT_EQ(q.levels().size(), 7u);
  EXPECT_EQ(q.levels().front(), (QualityStep::Level{4, 1.f}));
  EXPECT_EQ(q.levels()[1], (QualityStep::Level{2, 1.f}));
  EXPECT_EQ(q.levels()[2], (QualityStep::Level{0, 1.f}));
  EXPECT_EQ(q.levels().back(), (QualityStep::Level{0, 0.5f}));
  EXPECT_EQ(QualityStep(0).levels().front(), (QualityStep::Level{0, 1.f}));
}

TEST(QualityStep, FollowsTheFrameRate) {
  const int w = QualityStep::kWindow, wait = QualityStep::kFirstWait;
  const struct {
    const char* what;
    std::vector<std::pair<double, int>> frames;  // period, how many
    int level;                                   // index into levels() afterwards
  } cases[] = {
      {"frames at the budget keep the top", {{kFast, 10 * wait}}, 0},
      {"a window of slow frames steps down once", {{kSlow, w}}, 1},
      {"slow frames go down to the bottom and stay", {{kSlow, 50 * w}}, 6},
      {"a slow window less one frame changes nothing", {{kSlow, w - 1}}, 0},
      {"a few late frames in a window are not slow", {{kFast, w - 1}, {kFast * 2.5, 1}}, 0},
      {"fast again: a level up after the wait", {{kSlow, 3 * w}, {kFast, wait}}, 2},
      {"and one more after another wait", {{kSlow, 3 * w}, {kFast, 2 * wait}}, 1},
      {"a try that fails goes back down", {{kSlow, 3 * w}, {kFast, wait}, {kSlow, w}}, 3},
      {"and the next try waits twice as long",
       {{kSlow, 3 * w}, {kFast, wait}, {kSlow, w}, {kFast, wait}},
       3},
      {"but comes", {{kSlow, 3 * w}, {kFast, wait}, {kSlow, w}, {kFast, 2 * wait}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QualityStep q(4);
    int level = 0;
    for (const auto& [period, n] : c.frames) level = Feed(q, period, n);
    EXPECT_EQ(level, c.level);
  }
}

}  // namespace
