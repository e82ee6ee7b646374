// Every sound the game plays, synthesized by code: the game ships no audio files. Pure
// computation, no device and no I/O; the client synthesizes the clips once at start-up and hands
// the PCM to its audio device, while the core (and the headless build) needs only the lengths.
#pragma once

#include <cstdint>
#include <vector>

// The kinds of sound effect; a kind is the id of its clip.
enum class SFX_type : int {
  Gun = 0,
  Drone_Normal = 1,
  Drone_Cannon = 2,
  Gun_Fx = 3,
  Drone_Normal_Fx = 4,
  Drone_Cannon_Fx = 5,
  Button = 6,
  Upgrade = 7,
  Draw = 8,
  Select = 9,
  UnSelect = 10,
  S_Upgrade = 11,
  Tik = 12,
  Rebirth = 13,
  Bonus = 14,
};
inline constexpr int kSfxTypeCount = int(SFX_type::Bonus) + 1;
static_assert(kSfxTypeCount == 15, "the game has fifteen effect clips");

namespace sound_bank {

// The music's clips follow the effects'. Each clip's name, length, loudness and synthesizer are
// one row of the table in sound_bank.cpp.
enum Music : int {
  kMainBgm = kSfxTypeCount,  // Mine mode
  kContentsBgm,              // the challenge modes
  kLoginBgm,                 // the start screen
};
inline constexpr int kClipCount = kLoginBgm + 1;

constexpr int kSampleRate = 44100;

// Mono, 16-bit.
struct Pcm {
  int sample_rate = 0;
  std::vector<int16_t> samples;
};

// The clip's name as the console shows it ("Gun", "MainBGM"); "?" for an unknown id.
const char* ClipName(int clip);
// Seconds; 0 for an unknown id. Known without synthesizing: pooled effect objects are released
// after exactly this time.
float ClipLength(int clip);
// The samples Synthesize returns: ClipLength × kSampleRate, rounded to nearest.
int SampleCount(int clip);
// True for the music, whose end joins its start seamlessly.
bool ClipLoops(int clip);
// The same samples on every call and platform; an empty Pcm for an unknown id.
Pcm Synthesize(int clip);

}  // namespace sound_bank
