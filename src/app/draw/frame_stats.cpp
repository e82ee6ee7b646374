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
  length_ = n > 0 ? std::min(size_t(n), text_.size() - 1) : 0;
  period_ = work_ = 0.0;
  frames_ = 0;
}
