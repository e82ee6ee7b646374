#include "app/draw/quality.h"

#include <algorithm>

QualityStep::QualityStep(int top_msaa) {
  for (int samples = top_msaa; samples >= 2; samples /= 2) levels_.push_back({samples, 1.f});
  for (float scale : {1.f, 0.85f, 0.7f, 0.6f, 0.5f}) levels_.push_back({0, scale});
}

void QualityStep::Add(double seconds) {
  sum_ += seconds;
  if (++frames_ < kWindow) return;
  double average = sum_ / frames_;
  frames_ = 0;
  sum_ = 0.0;
  if (average > kBudget * kSlow) {
    if (at_ + 1 < int(levels_.size())) at_++;
    // A level up that did not hold: the next try waits longer.
    if (tried_up_) wait_ = std::min(wait_ * 2, kLongestWait);
    tried_up_ = false;
    steady_ = 0;
    return;
  }
  steady_ += kWindow;
  if (steady_ < wait_) return;
  // This level held: try the one above it.
  steady_ = 0;
  tried_up_ = at_ > 0;
  if (at_ > 0) at_--;
}
