// Sound: one music track chosen by the game mode, and overlapping effects on pooled sound objects
// that return to the pool when their clip has finished. New effects play quieter the more
// effects are already sounding.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "ui/sound_bank.h"

class Gamemanager;
class Polling_manager;

class SFX_manager : public Component {
 public:
  std::array<int, kSfxTypeCount> Clips{};  // clip ids, by SFX_type
  float SFX_Volume = 0.7f;
  AudioSource* BGM_Source = nullptr;
  int Now_SFX = 0;
  int Main_BGM = -1;
  int Contents_BGM = -1;
  int Login_BGM = -1;

  void Awake();
  void Start();

  void Play(SFX_type type);
  void BGM_Change();
  void BGM_Pause();
  void BGM_Volume_Setting(float value);
  void SFX_Volume_Setting(float value) { SFX_Volume = value; }

 private:
  // Each pooled sound object counts its lives, so that the release of an earlier effect never
  // stops a later one that took the object over. One entry per object of the pool, whatever its
  // size; reserved at start, so play does not allocate.
  struct Voice {
    GameObject* object;
    uint32_t life;
  };
  size_t VoiceOf(GameObject* o);

  Gamemanager* gamemanager = nullptr;
  Polling_manager* polling_m = nullptr;
  std::vector<Voice> voices_;
};

// Gives a button the standard click sound.
class SFX_BtnScript : public Component {
 public:
  void Start();
};
