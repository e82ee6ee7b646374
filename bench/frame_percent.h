// The benchmarks' common yardstick: time per iteration as a plain percentage of one 60 Hz frame
// (16.7 ms). The library's own rate counters print as times, so the work is timed here.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

inline constexpr double kFrameSeconds = 1.0 / 60.0;

// Sums the wall time between Start and Stop: the measured work only, whatever a loop pauses for.
class WorkTimer {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double seconds() const { return seconds_; }
  // 1 is a hundredth of a frame, 100 a whole frame.
  double FramePercent(const benchmark::State& state) const {
    return 100.0 * seconds_ / double(state.iterations()) / kFrameSeconds;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0.0;
};
