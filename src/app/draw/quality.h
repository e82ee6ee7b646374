// How finely the world is drawn: its samples per pixel and its render scale (the interface is
// always drawn at the window's full size). While frames miss their budget the quality steps
// down a level at a time, first the multisampling, then the scale; once frames have kept to it
// for a while it tries a level up again, and waits twice as long before the next try each time
// a try made the frames slow again. A software renderer on a small machine (or a weak phone)
// settles a few levels down; a real GPU stays at the top.
#pragma once

#include <cstddef>
#include <vector>

class QualityStep {
 public:
  struct Level {
    int msaa = 0;
    float scale = 1.f;
    friend bool operator==(const Level&, const Level&) = default;
  };

  static constexpr double kBudget = 1.0 / 60.0;
  // The average over this many frames decides; a frame this much over the budget is slow (a
  // display's 60 Hz periods scatter a little around the budget).
  static constexpr int kWindow = 10;
  static constexpr double kSlow = 1.2;
  // Frames within budget before a level up is tried, at first and at most.
  static constexpr int kFirstWait = 5 * 60, kLongestWait = 80 * 60;

  // The levels from `top_msaa` samples at full scale down to no samples at half scale.
  explicit QualityStep(int top_msaa);

  // One frame's period: from the start of a frame to the start of the next.
  void Add(double seconds);
  const Level& level() const { return levels_[size_t(at_)]; }
  const std::vector<Level>& levels() const { return levels_; }

 private:
  std::vector<Level> levels_;
  int at_ = 0;
  int frames_ = 0;    // in the current window
  double sum_ = 0.0;  // of the current window's periods
  int steady_ = 0;    // frames within budget at this level
  int wait_ = kFirstWait;
  bool tried_up_ = false;  // this level was reached by a try upward
};
