/*
 * Sources report starts, stops and volume changes to the scene's audio backend, and the recording
 * backend keeps recent starts plus counts per clip.
 */
#include "platform/audio.h"

#include "platform/scene.h"

void AudioSource::Play() {
  playing_ = true;
  scene().audio().OnPlay(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  scene().audio().OnStop(*this);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (playing_) scene().audio().OnVolume(*this);
}

void RecordingAudio::OnPlay(AudioSource& source) {
  Event e{source.clip, source.volume, source.loop, source.scene().time().frameCount};
  if (history_.size() < kHistory) {
    history_.push_back(e);
  } else {
    history_[next_] = e;
  }
  // Advances while the history fills too, so after 1024 starts it is back at 0, the oldest slot
  // and next to be overwritten.
  next_ = (next_ + 1) % kHistory;
  if (source.clip >= 0 && source.clip < kMaxClips) counts_[source.clip]++;
  total_++;
}

std::vector<RecordingAudio::Event> RecordingAudio::Recent() const {
  if (history_.size() < kHistory) return history_;
  std::vector<Event> out(history_.begin() + long(next_), history_.end());
  out.insert(out.end(), history_.begin(), history_.begin() + long(next_));
  return out;
}
