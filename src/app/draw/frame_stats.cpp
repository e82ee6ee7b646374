/*
 * Averages frame costs in two ways: over windows that restart, as text, and over a sliding ring
 * with running sums.
 */
#include "app/draw/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void FrameStats::Add(double period, double work) {
  period_ += period;
  work_ += work;
  frames_++;
  if (period_ < kWindow - 1e-9) return;  // thirty sixtieths add up to a hair under a half
  double mean = period_ / frames_;
  int n = std::snprintf(text_.data(), text_.size(), "%.0f fps  %.1f ms  work %.1f ms",
                        std::round(1.0 / mean), mean * 1e3, work_ / frames_ * 1e3);
  // snprintf returns the length it wanted, so a cut text counts only the 63 characters stored.
  length_ = n > 0 ? std::min(size_t(n), text_.size() - 1) : 0;
  period_ = work_ = 0.0;
  frames_ = 0;
}

void FrameTimings::Add(double step_seconds, double frame_seconds) {
  // Once full, next_ is the oldest slot; its costs leave the sums before being overwritten.
  if (count_ == kFrames) {
    step_sum_ -= step_[size_t(next_)];
    frame_sum_ -= frame_[size_t(next_)];
  } else {
    count_++;
  }
  step_[size_t(next_)] = step_seconds;
  frame_[size_t(next_)] = frame_seconds;
  step_sum_ += step_seconds;
  frame_sum_ += frame_seconds;
  next_ = (next_ + 1) % kFrames;
}
