// The scene's sounds through OpenAL: every clip of the sound bank becomes one buffer when the
// device opens, and a fixed set of voices plays them, so starting a sound never allocates.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <memory>

#include "platform/audio.h"
#include "ui/sound_bank.h"

class OpenAlAudio : public AudioBackend {
 public:
  // The default output device with every clip loaded; null when there is no device, so a
  // machine without sound simply stays silent.
  static std::unique_ptr<OpenAlAudio> Open();
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  void OnPlay(AudioSource& source) override;
  void OnStop(AudioSource& source) override;
  void OnVolume(AudioSource& source) override;

 private:
  static constexpr int kVoices = 32;
  struct Voice {
    ALuint source = 0;
    const AudioSource* owner = nullptr;
  };
  OpenAlAudio() = default;
  Voice* VoiceOf(const AudioSource& owner);
  Voice& FreeVoice();

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::array<ALuint, sound_bank::kClipCount> buffers_{};
  std::array<Voice, kVoices> voices_{};
  int next_steal_ = 0;
};
