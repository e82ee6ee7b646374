// The frame-rate readout: frame periods and the work in them, averaged over half a second so the
// figures can be read while they change.
#pragma once

#include <array>
#include <string_view>

class FrameStats {
 public:
  static constexpr double kWindow = 0.5;  // seconds per average

  // One frame: the time since the previous one began, and the part of it spent working (not
  // waiting for the next frame's turn).
  void Add(double period, double work);
  // "60 fps  16.7 ms  work 4.2 ms"; empty until the first half second has passed.
  std::string_view text() const { return std::string_view(text_.data(), length_); }

 private:
  double period_ = 0.0, work_ = 0.0;
  int frames_ = 0;
  std::array<char, 64> text_{};
  size_t length_ = 0;
};

// The last kFrames frames' costs for tools that watch the game (the browser page reports them):
// the game's own step and the frame's whole CPU work, each averaged in milliseconds.
class FrameTimings {
 public:
  static constexpr int kFrames = 60;

  void Add(double step_seconds, double frame_seconds);
  // Averages over the frames kept so far; zero before the first.
  double stepMs() const { return count_ ? step_sum_ / count_ * 1e3 : 0.0; }
  double frameMs() const { return count_ ? frame_sum_ / count_ * 1e3 : 0.0; }

 private:
  std::array<double, kFrames> step_{}, frame_{};
  double step_sum_ = 0.0, frame_sum_ = 0.0;
  int next_ = 0, count_ = 0;
};
