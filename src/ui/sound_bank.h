// Every sound the game plays, synthesized by code: the game ships no audio files. Pure
// computation, no device and no I/O; the client synthesizes the clips once at start-up and hands
// the PCM to its audio device, while the core (and the headless build) needs only the lengths.
#pragma once

#include <cstdint>
#include <vector>

namespace sound_bank {

// Ids 0..14 are the SFX_type values, so an effect's kind is its clip id; the music follows.
enum Clip : int {
  kGun = 0,
  kDroneNormal,
  kDroneCannon,
  kGunFx,
  kDroneNormalFx,
  kDroneCannonFx,
  kButton,
  kUpgrade,
  kDraw,
  kSelect,
  kUnSelect,
  kSUpgrade,
  kTik,
  kRebirth,
  kBonus,
  kMainBgm,      // Mine mode
  kContentsBgm,  // the challenge modes
  kLoginBgm,     // the start screen
  kClipCount
};

constexpr int kSampleRate = 44100;

// Mono, 16-bit.
struct Pcm {
  int sample_rate = 0;
  std::vector<int16_t> samples;
};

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
