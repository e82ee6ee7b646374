// The audio seam: sources play clips by id; a backend hears about each start and stop. The
// client's backend plays them through the sound device; headless runs record what played.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/object.h"

class AudioSource;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void OnPlay(AudioSource& source) = 0;
  virtual void OnStop(AudioSource& source) = 0;
  virtual void OnVolume(AudioSource&) {}
};

class AudioSource : public Component {
 public:
  int clip = -1;
  float volume = 1.f;
  bool loop = false;

  void Play();  // restarts the clip from its beginning
  void Stop();
  void SetVolume(float v);
  bool isPlaying() const { return playing_; }
  void OnDisable() { Stop(); }

 private:
  bool playing_ = false;
};

// Records every start, for tests and the console; keeps a bounded history and per-clip counts.
class RecordingAudio : public AudioBackend {
 public:
  struct Event {
    int clip;
    float volume;
    bool loop;
    uint64_t frame;
  };
  static constexpr int kMaxClips = 64;
  static constexpr size_t kHistory = 1024;

  RecordingAudio() { history_.reserve(kHistory); }
  void OnPlay(AudioSource& source) override;
  void OnStop(AudioSource&) override {}

  int playCount(int clip) const { return clip >= 0 && clip < kMaxClips ? counts_[clip] : 0; }
  int totalPlays() const { return total_; }
  // The most recent starts, oldest first (at most kHistory).
  std::vector<Event> Recent() const;

 private:
  std::array<int, kMaxClips> counts_{};
  std::vector<Event> history_;
  size_t next_ = 0;
  int total_ = 0;
};
