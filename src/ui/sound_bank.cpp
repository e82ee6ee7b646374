// The game's sounds from a handful of cheap voices: table sine, two-operator FM, band-limited
// saw, filtered noise. Effects are one-shots that start and end in silence; music is rendered on
// buses that wrap, so a note ringing past the loop's end sounds at its start and the loop has no
// seam. Everything is deterministic: each clip seeds its own noise.
#include "ui/sound_bank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <map>
#include <string_view>

#include "platform/assert.h"

namespace sound_bank {
namespace {

constexpr float kRate = static_cast<float>(kSampleRate);
constexpr float kInvRate = 1.0f / kRate;
constexpr float kPi = 3.14159265358979f;
constexpr float kInvTwoPi = 1.0f / (2.0f * kPi);

constexpr float kMainBpm = 120.0f;
constexpr float kContentsBpm = 140.0f;
constexpr float kLoginBpm = 80.0f;
constexpr int kMainBars = 8;
constexpr int kContentsBars = 8;
constexpr int kLoginBars = 4;
constexpr int kPadSlowdown = 4;  // every loop is a multiple of four samples long

// Whole bars of 4/4, so the loop's end lands on its first downbeat.
constexpr float LoopSeconds(int bars, float bpm) { return bars * 4 * 60.0f / bpm; }

bool Valid(int clip) { return clip >= 0 && clip < kClipCount; }

// Own generator: the sounds must come out the same on every platform and every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {  // white, in [-1, 1]
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) * (2.0f / 4294967296.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// Sine of a phase in cycles, of either sign (FM pushes it below zero). A polynomial rather than
// std::sin or a table: the music runs dozens of oscillators over half a million samples, and
// this needs no float-to-int conversion. Error below 4e-6, far under 16-bit resolution.
inline float Sine(float phase) {
  constexpr float kRound = 12582912.0f;            // 1.5 * 2^23: adding it rounds to a whole number
  float r = phase - ((phase + kRound) - kRound);   // [-0.5, 0.5]
  r = std::max(std::min(r, 0.5f - r), -0.5f - r);  // [-0.25, 0.25] by symmetry
  const float r2 = r * r;  // Taylor series of sin(2 pi r) to the ninth power
  return r * (6.2831853f +
              r2 * (-41.341702f + r2 * (81.605249f + r2 * (-76.705859f + r2 * 42.058694f))));
}

float MidiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Phase in cycles, kept in [0, 1).
struct Phasor {
  float phase = 0.0f;
  float Next(float freq) {
    const float p = phase;
    phase += freq * kInvRate;
    if (phase >= 1.0f) phase -= 1.0f;  // a branch, not a conversion: this is the hot chain
    return p;
  }
};

// Exponential approach from `from` to `to`: pitch drops, filter sweeps, FM brightness.
class Glide {
 public:
  Glide(float from, float to, float seconds)
      : distance_(from - to), to_(to), keep_(std::exp(-kInvRate / seconds)) {}
  float Next() {
    const float v = to_ + distance_;
    distance_ *= keep_;
    return v;
  }
  float value() const { return to_ + distance_; }
  // Moves `samples` ahead at once, for block code that interpolates in between.
  float Skip(int samples) {
    distance_ *= std::pow(keep_, static_cast<float>(samples));
    return value();
  }

 private:
  float distance_;
  float to_;
  float keep_;
};

// Zero-delay-feedback state-variable filter: stays stable while its cutoff sweeps.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Svf(float cutoff, float q) { Tune(cutoff, q); }
  void Tune(float cutoff, float q) {
    const float g = std::tan(kPi * std::min(cutoff, 0.45f * kRate) * kInvRate);
    k_ = 1.0f / q;
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  Out Process(float x) {
    const float v3 = x - s2_;
    const float v1 = a1_ * s1_ + a2_ * v3;
    const float v2 = s2_ + a2_ * s1_ + a3_ * v3;
    s1_ = 2.0f * v1 - s1_;
    s2_ = 2.0f * v2 - s2_;
    return {v2, v1, x - k_ * v1 - v2};
  }

 private:
  float k_ = 0, a1_ = 0, a2_ = 0, a3_ = 0, s1_ = 0, s2_ = 0;
};

// A mix target. Music buses wrap: what rings past the loop's end lands at its start.
struct Bus {
  std::vector<float> samples;
  bool wrap = false;
  int size() const { return static_cast<int>(samples.size()); }
};

struct Shape {
  float attack;   // seconds of linear rise from silence
  float decay;    // time constant of the exponential fall; 0 holds the level
  float release;  // seconds of linear fall to silence at the note's end
};

// One rendered note.
using Sample = std::vector<float>;

// Exponential fall, in steps of eight samples that each scale a small curve: no state carried
// from sample to sample, so the loop vectorizes.
void Decay(Sample& note, float seconds) {
  constexpr size_t kStep = 8;
  const float keep = std::exp(-kInvRate / seconds);
  std::array<float, kStep> curve{};
  for (size_t j = 0; j < kStep; ++j) curve[j] = std::pow(keep, static_cast<float>(j));
  const float keep_step = std::pow(keep, static_cast<float>(kStep));
  size_t i = 0;
  for (; i + kStep <= note.size(); i += kStep) {
    for (size_t j = 0; j < kStep; ++j) note[i + j] *= curve[j];
    for (float& c : curve) c *= keep_step;
  }
  for (size_t j = 0; i < note.size(); ++i, ++j) note[i] *= curve[j];
}

// Linear ramps from and back to silence at the note's two ends; where they overlap, the lower.
void ApplyShape(Sample& note, const Shape& shape) {
  if (shape.decay > 0.0f) Decay(note, shape.decay);
  const int n = static_cast<int>(note.size());
  const float rise = 1.0f / std::max(1.0f, shape.attack * kRate);
  const float fade = 1.0f / std::max(1.0f, shape.release * kRate);
  const int attack_end = std::min(n, static_cast<int>(std::ceil(1.0f / rise)));
  const int release_start = std::max(attack_end, n - static_cast<int>(std::ceil(1.0f / fade)));
  for (int i = 0; i < attack_end; ++i)
    note[i] *= std::min(static_cast<float>(i) * rise, static_cast<float>(n - i) * fade);
  for (int i = release_start; i < n; ++i)
    note[i] *= std::min(1.0f, static_cast<float>(n - i) * fade);
}

// `voice()` gives the next raw sample; the shape is applied here, the gain when mixing.
template <typename Voice>
Sample Render(float length, const Shape& shape, Voice voice) {
  Sample out(static_cast<size_t>(length * kRate));
  for (float& v : out) v = voice();
  ApplyShape(out, shape);
  return out;
}

// Adds `note` into `bus` from `start` seconds; on a wrapping bus the overhang lands at the start.
void Mix(Bus& bus, float start, float gain, const Sample& note) {
  const int n = bus.size();
  const int first = static_cast<int>(std::lround(start * kRate));
  VS_ASSERT(first >= 0 && first < n);
  const int count = std::min(static_cast<int>(note.size()), n);
  const int head = std::min(count, n - first);
  // A note never aliases the bus; saying so lets the compiler vectorize the hottest loop.
  float* __restrict to = bus.samples.data();
  const float* __restrict from = note.data();
  for (int i = 0; i < head; ++i) to[first + i] += gain * from[i];
  if (!bus.wrap) return;
  for (int i = head; i < count; ++i) to[i - head] += gain * from[i];
}

template <typename Voice>
void Play(Bus& bus, float start, float length, float gain, const Shape& shape, Voice voice) {
  Mix(bus, start, gain, Render(length, shape, voice));
}

// ---- Voices -------------------------------------------------------------------------------

auto Tone(float freq) {
  return [osc = Phasor{}, freq]() mutable { return Sine(osc.Next(freq)); };
}

auto Drop(float from, float to, float seconds) {
  return [osc = Phasor{}, pitch = Glide(from, to, seconds)]() mutable {
    return Sine(osc.Next(pitch.Next()));
  };
}

// Two-operator FM: `ratio` picks the overtones, the index (radians) how bright they ring. Most
// of the music is FM notes, so it is computed 64 samples at a time in a loop without carried
// state, which the compiler vectorizes; the index moves linearly within a block.
class Fm {
 public:
  Fm(float freq, float ratio, Glide index)
      : carrier_step_(freq * kInvRate), modulator_step_(freq * ratio * kInvRate), index_(index) {}
  float operator()() {
    if (next_ == kBlock) Fill();
    return block_[next_++];
  }

 private:
  static constexpr int kBlock = 64;
  static float Wrap(float phase) { return phase - static_cast<float>(static_cast<int>(phase)); }
  void Fill() {
    const float from = index_.value() * kInvTwoPi;
    const float slope = (index_.Skip(kBlock) * kInvTwoPi - from) / kBlock;
    for (int k = 0; k < kBlock; ++k) {
      const float t = static_cast<float>(k);
      const float m = Sine(modulator_ + t * modulator_step_) * (from + t * slope);
      block_[k] = Sine(carrier_ + t * carrier_step_ + m);
    }
    carrier_ = Wrap(carrier_ + kBlock * carrier_step_);
    modulator_ = Wrap(modulator_ + kBlock * modulator_step_);
    next_ = 0;
  }

  float carrier_step_, modulator_step_;
  Glide index_;
  float carrier_ = 0.0f, modulator_ = 0.0f;
  int next_ = kBlock;
  std::array<float, kBlock> block_{};
};

float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float BandLimitedSaw(float phase, float dt) { return 2.0f * phase - 1.0f - PolyBlep(phase, dt); }

// Two slightly detuned saws: their slow beating makes a pad. Band-limited, so nothing aliases;
// the pad bus is low-passed afterwards.
auto SawPair(float freq) {
  const float low = 0.997f * freq, high = 1.003f * freq;
  return [a = Phasor{}, b = Phasor{0.5f}, low, high]() mutable {
    return BandLimitedSaw(a.Next(low), low * kInvRate) +
           BandLimitedSaw(b.Next(high), high * kInvRate);
  };
}

enum class Band { kLow, kBand, kHigh };

// Noise through a filter whose cutoff glides; q shapes how tonal it gets.
auto FilteredNoise(Noise& noise, Band band, Glide cutoff, float q) {
  return [&noise, band, cutoff, q, filter = Svf(1000.0f, q), age = 0]() mutable {
    const float hz = cutoff.Next();
    if (age++ % 16 == 0) filter.Tune(hz, q);  // retuning costs a tan; every 16 samples is smooth
    const Svf::Out out = filter.Process(noise.Next());
    return band == Band::kLow ? out.low : band == Band::kBand ? out.band : out.high;
  };
}

// Fixed-cutoff noise for drums: tuning once keeps the loops cheap.
auto FixedNoise(Noise& noise, Band band, float cutoff, float q) {
  return [&noise, band, filter = Svf(cutoff, q)]() mutable {
    const Svf::Out out = filter.Process(noise.Next());
    return band == Band::kLow ? out.low : band == Band::kBand ? out.band : out.high;
  };
}

// ---- Mastering ----------------------------------------------------------------------------

float PeakOf(const std::vector<float>& x) {
  float peak = 0.0f;
  for (float v : x) peak = std::max(peak, std::abs(v));
  return peak;
}

void Scale(std::vector<float>& x, float gain) {
  for (float& v : x) v *= gain;
}

// Rounds off the loudest transients instead of letting the normalizer shrink the whole clip.
void SoftClip(std::vector<float>& x, float drive) {
  const float peak = PeakOf(x);
  if (peak <= 0.0f) return;
  for (float& v : x) v = std::tanh(drive * v / peak);
}

// Every note of an effect rises from and falls back to silence within the clip; what is left is
// the offset a low drop can carry, which would click when the sound starts and stops.
void RemoveDc(std::vector<float>& x) {
  float prev_in = 0.0f, prev_out = 0.0f;
  for (float& v : x) {  // corner near 30 Hz
    const float out = v - prev_in + 0.996f * prev_out;
    prev_in = v;
    prev_out = out;
    v = out;
  }
}

Pcm ToPcm(std::vector<float>& x, float peak_db) {
  const float peak = PeakOf(x);
  if (peak > 0.0f) Scale(x, std::pow(10.0f, peak_db / 20.0f) / peak);
  Pcm pcm{kSampleRate, std::vector<int16_t>(x.size())};
  for (size_t i = 0; i < x.size(); ++i) {
    const float v = std::clamp(x[i], -1.0f, 1.0f) * 32767.0f;
    pcm.samples[i] = static_cast<int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
  }
  return pcm;
}

// ---- Effects ------------------------------------------------------------------------------

void Gun(Bus& out, Noise& noise) {
  // The crack's brightness closes within a few milliseconds: punchy, not hissy.
  Play(out, 0.0f, 0.1f, 2.0f, {0.0008f, 0.025f, 0.03f},
       FilteredNoise(noise, Band::kLow, Glide(5000.0f, 1000.0f, 0.03f), 0.9f));
  // The falling body gives the shot its weight.
  Play(out, 0.0f, 0.11f, 0.8f, {0.001f, 0.03f, 0.04f}, Drop(420.0f, 140.0f, 0.02f));
  SoftClip(out.samples, 1.5f);
}

void DroneNormal(Bus& out, Noise& noise) {
  Play(out, 0.0f, 0.095f, 1.0f, {0.002f, 0.03f, 0.04f},
       [osc = Phasor{}, pitch = Glide(1500.0f, 600.0f, 0.03f)]() mutable {
         const float p = osc.Next(pitch.Next());
         return Sine(p + 0.15f * Sine(2.0f * p));
       });
  Play(out, 0.0f, 0.04f, 0.2f, {0.001f, 0.01f, 0.02f},
       FixedNoise(noise, Band::kBand, 3000.0f, 1.2f));
}

void DroneCannon(Bus& out, Noise& noise) {
  Play(out, 0.0f, 0.29f, 1.0f, {0.002f, 0.08f, 0.1f}, Drop(300.0f, 70.0f, 0.05f));
  Play(out, 0.0f, 0.25f, 2.5f, {0.001f, 0.05f, 0.08f},
       FilteredNoise(noise, Band::kLow, Glide(4000.0f, 500.0f, 0.05f), 0.7f));
  SoftClip(out.samples, 2.0f);
}

void GunFx(Bus& out, Noise& noise) {
  // A soft thump: dark noise over a low drop, rounded by saturation so that a phone speaker,
  // which cannot play the fundamental, still hears its overtones.
  Play(out, 0.0f, 0.21f, 3.0f, {0.003f, 0.05f, 0.08f},
       FilteredNoise(noise, Band::kLow, Glide(1800.0f, 300.0f, 0.05f), 0.8f));
  Play(out, 0.0f, 0.18f, 0.8f, {0.002f, 0.05f, 0.07f}, Drop(200.0f, 80.0f, 0.04f));
  // A short knock on top: the shot strikes rock.
  Play(out, 0.0f, 0.08f, 0.4f, {0.001f, 0.02f, 0.04f}, Tone(520.0f));
  SoftClip(out.samples, 1.8f);
}

void DroneNormalFx(Bus& out, Noise& noise) {
  Play(out, 0.0f, 0.14f, 1.0f, {0.001f, 0.025f, 0.06f},
       FilteredNoise(noise, Band::kBand, Glide(3000.0f, 1200.0f, 0.04f), 1.5f));
  Play(out, 0.0f, 0.12f, 0.5f, {0.001f, 0.03f, 0.05f}, Drop(900.0f, 400.0f, 0.03f));
}

void DroneCannonFx(Bus& out, Noise& noise) {
  Play(out, 0.0f, 0.44f, 3.0f, {0.003f, 0.12f, 0.15f},
       FilteredNoise(noise, Band::kLow, Glide(2500.0f, 250.0f, 0.12f), 0.7f));
  Play(out, 0.0f, 0.42f, 0.9f, {0.003f, 0.12f, 0.15f}, Drop(180.0f, 70.0f, 0.1f));
  // Debris crackling after the boom sets it apart from the plain thump of a gun hit.
  Play(out, 0.06f, 0.3f, 2.0f, {0.02f, 0.08f, 0.12f},
       FilteredNoise(noise, Band::kBand, Glide(2200.0f, 900.0f, 0.15f), 1.2f));
  SoftClip(out.samples, 2.0f);
}

void Button(Bus& out, Noise&) {
  Play(out, 0.0f, 0.055f, 1.0f, {0.0008f, 0.012f, 0.02f},
       [osc = Phasor{}, pitch = Glide(1700.0f, 1400.0f, 0.01f)]() mutable {
         const float p = osc.Next(pitch.Next());
         return Sine(p) + 0.25f * Sine(2.0f * p);
       });
}

// A soft bell: an octave-ratio modulator whose brightness fades fast, leaving a pure tone.
auto Chime(float freq) { return Fm(freq, 2.0f, Glide(1.2f, 0.1f, 0.08f)); }

void Upgrade(Bus& out, Noise&) {
  Play(out, 0.0f, 0.3f, 0.7f, {0.002f, 0.15f, 0.1f}, Chime(MidiHz(79)));
  Play(out, 0.085f, 0.36f, 0.85f, {0.002f, 0.18f, 0.15f}, Chime(MidiHz(86)));
}

void Draw(Bus& out, Noise& noise) {
  static constexpr std::array<int, 6> kScale = {84, 86, 88, 91, 93, 96};  // C6 pentatonic
  for (int i = 0; i < 7; ++i) {
    const float jitter = 0.008f * noise.Next();
    const int pick = std::min(5, static_cast<int>((noise.Next() + 1.0f) * 3.0f));
    Play(out, 0.01f + 0.04f * i + jitter, 0.12f, 1.0f - 0.08f * i, {0.001f, 0.04f, 0.04f},
         Fm(MidiHz(kScale[pick]), 1.0f, Glide(0.6f, 0.0f, 0.03f)));
  }
  // A faint rising whoosh under the pings.
  Play(out, 0.0f, 0.32f, 0.5f, {0.05f, 0.0f, 0.15f},
       FilteredNoise(noise, Band::kBand, Glide(800.0f, 4000.0f, 0.15f), 2.0f));
}

auto Blip(float from, float to) {
  return [osc = Phasor{}, pitch = Glide(from, to, 0.03f)]() mutable {
    const float p = osc.Next(pitch.Next());
    return Sine(p + 0.1f * Sine(2.0f * p));
  };
}

void Select(Bus& out, Noise&) {
  Play(out, 0.0f, 0.11f, 1.0f, {0.003f, 0.05f, 0.05f}, Blip(520.0f, 1040.0f));
}

void UnSelect(Bus& out, Noise&) {
  Play(out, 0.0f, 0.13f, 1.0f, {0.003f, 0.06f, 0.06f}, Blip(900.0f, 420.0f));
}

// A brassy voice: bright on the attack, mellowing as it holds.
auto Brass(float freq, float seconds) { return Fm(freq, 1.0f, Glide(1.5f, 0.4f, seconds)); }

void SUpgrade(Bus& out, Noise& noise) {
  static constexpr std::array<int, 4> kRun = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i)
    Play(out, 0.06f * i, 0.2f, 0.6f, {0.003f, 0.08f, 0.06f}, Brass(MidiHz(kRun[i]), 0.06f));
  for (int note : {84, 88, 91})  // the held C major chord
    Play(out, 0.25f, 0.64f, 0.45f, {0.004f, 0.35f, 0.25f}, Brass(MidiHz(note), 0.2f));
  Play(out, 0.25f, 0.6f, 0.12f, {0.02f, 0.15f, 0.3f},
       FilteredNoise(noise, Band::kBand, Glide(3000.0f, 6000.0f, 0.2f), 3.0f));
}

void Tik(Bus& out, Noise& noise) {
  // Two damped modes and a grain of noise: a small wood block.
  Play(out, 0.0f, 0.045f, 1.0f, {0.0005f, 0.006f, 0.01f}, Tone(1900.0f));
  Play(out, 0.0f, 0.045f, 0.7f, {0.0005f, 0.01f, 0.01f}, Tone(720.0f));
  Play(out, 0.0f, 0.02f, 0.4f, {0.0005f, 0.003f, 0.01f},
       FixedNoise(noise, Band::kBand, 2500.0f, 3.0f));
}

void Rebirth(Bus& out, Noise& noise) {
  // A Cmaj9 swells in over a rising airy sweep; each note is a detuned pair, whose beating makes
  // the shimmer, a little faster up the chord.
  static constexpr std::array<int, 5> kChord = {72, 76, 79, 83, 86};
  for (int i = 0; i < 5; ++i) {
    const float freq = MidiHz(kChord[i]), beat = 4.0f + 1.5f * i;
    Play(out, 0.0f, 1.48f, 0.3f, {0.9f, 0.0f, 0.55f},
         [a = Phasor{}, b = Phasor{}, low = freq - 0.5f * beat,
          high = freq + 0.5f * beat]() mutable {
           return 0.5f * (Sine(a.Next(low)) + Sine(b.Next(high)));
         });
  }
  Play(out, 0.0f, 1.48f, 0.35f, {0.8f, 0.0f, 0.6f}, Tone(MidiHz(48)));
  Play(out, 0.0f, 1.45f, 0.35f, {0.8f, 0.0f, 0.6f},
       FilteredNoise(noise, Band::kBand, Glide(500.0f, 6000.0f, 0.6f), 4.0f));
  for (int i = 0; i < 8; ++i)
    Play(out, 0.55f + 0.09f * i, 0.15f, 0.25f, {0.001f, 0.04f, 0.05f},
         Tone(MidiHz(96 + 2 * (i % 4))));
}

void Bonus(Bus& out, Noise&) {
  static constexpr std::array<int, 4> kRun = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int i = 0; i < 4; ++i) {
    const float length = i == 3 ? 0.4f : 0.3f;
    Play(out, 0.045f * i, length, 0.7f, {0.001f, 0.12f, 0.1f},
         Fm(MidiHz(kRun[i]), 1.0f, Glide(1.5f, 0.0f, 0.05f)));
  }
}

// ---- Music --------------------------------------------------------------------------------

struct Chord {
  int root;                  // bass note
  std::array<int, 4> tones;  // pad voicing, low to high
};

// What a rendered note is known by: music repeats its notes, so each distinct one is rendered
// once and mixed in wherever it plays. Within one song a part always plays with one shape.
enum class Part { kPad, kBass, kPluck, kLead, kPiano, kKick, kSnare, kHat };
struct NoteKey {
  Part part;
  int note;
  float length;
  auto operator<=>(const NoteKey&) const = default;
};

// A loop under construction: each bus is mastered in its own way before the mix.
class Song {
 public:
  Song(Bus& out, float bpm, Noise& noise)
      : dry(out),
        pads{std::vector<float>(out.samples.size() / kPadSlowdown), true},
        lead{std::vector<float>(out.samples.size()), true},
        noise(noise),
        step_(15.0f / bpm) {}
  float At(int step) const { return static_cast<float>(step) * step_; }  // sixteenth notes

  // Mixes the note `key` names into `bus`; `render()` makes it the first time it is heard.
  template <typename MakeNote>
  void Add(Bus& bus, float start, float gain, const NoteKey& key, MakeNote render) {
    auto [it, fresh] = notes_.try_emplace(key);
    if (fresh) it->second = render();
    Mix(bus, start, gain, it->second);
  }

  Bus& dry;  // drums and bass, straight into the clip
  Bus pads;  // at a quarter of the rate (see Pad), low-passed together
  Bus lead;  // plucks and melody, fed to the echo
  Noise& noise;

 private:
  float step_;
  std::map<NoteKey, Sample> notes_;
};

// Calls `hit(step, mark)` for every non-'.' of a 16-step pattern, in every bar.
template <typename Hit>
void EachHit(std::string_view pattern, int bars, Hit hit) {
  for (int bar = 0; bar < bars; ++bar)
    for (int i = 0; i < 16; ++i)
      if (pattern[i] != '.') hit(bar * 16 + i, pattern[i]);
}

// Linear interpolation back to the full rate, circularly. Its images sit above 9 kHz, where the
// pad bus's low-pass has already taken the pads down by far more than they are heard.
void AddUpsampled(const std::vector<float>& slow, std::vector<float>& out) {
  const size_t n = slow.size();
  for (size_t j = 0; j < n; ++j) {
    const float from = slow[j];
    const float step = (slow[j + 1 < n ? j + 1 : 0] - from) / kPadSlowdown;
    for (int k = 0; k < kPadSlowdown; ++k) out[j * kPadSlowdown + k] += from + step * k;
  }
}

// Two one-pole low-passes in series: a gentle 12 dB per octave, and cheap enough to run over
// whole buses. Run as if the loop had already played once, so its state joins the seam.
void LowPassLoop(std::vector<float>& x, float cutoff) {
  const float keep = std::exp(-2.0f * kPi * cutoff * kInvRate);
  const float take = 1.0f - keep;
  float z1 = 0.0f, z2 = 0.0f;
  const auto filter = [&](float v) {
    z1 = keep * z1 + take * v;
    z2 = keep * z2 + take * z1;
    return z2;
  };
  const size_t warm_up = std::min(x.size(), static_cast<size_t>(kSampleRate / 10));
  for (size_t i = x.size() - warm_up; i < x.size(); ++i) filter(x[i]);
  for (float& v : x) v = filter(v);
}

struct Echo {
  int steps;       // delay in sixteenth notes
  float feedback;  // gain from one repeat to the next
  float tone;      // low-pass cutoff of the repeats, hertz
};

// Sums the buses into the clip. The echo's taps read the loop circularly, so the repeats of the
// last bar sound over the first.
void MixSong(Song& song, float pad_cutoff, const Echo& echo) {
  std::vector<float>& out = song.dry.samples;
  std::vector<float>& lead = song.lead.samples;
  LowPassLoop(song.pads.samples, pad_cutoff * kPadSlowdown);
  AddUpsampled(song.pads.samples, out);
  for (size_t i = 0; i < out.size(); ++i) out[i] += lead[i];
  LowPassLoop(lead, echo.tone);  // from here on, the lead bus holds the darker echo source
  const int n = static_cast<int>(out.size());
  const int delay = static_cast<int>(std::lround(song.At(echo.steps) * kRate));
  float gain = 1.0f;
  for (int tap = 1; tap <= 3; ++tap) {
    gain *= echo.feedback;
    const int offset = (tap * delay) % n;
    for (int i = 0; i < offset; ++i) out[i] += gain * lead[i - offset + n];
    for (int i = offset; i < n; ++i) out[i] += gain * lead[i - offset];
  }
}

// Pads are dark (the bus is low-passed below 1.5 kHz), so they are rendered at a quarter of the
// rate: four times fewer samples for the most sustained part of the music. A note rendered four
// times higher and four times shorter at the full rate is that note at the quarter rate.
void Pad(Song& song, const Chord& chord, float start, float length, const Shape& shape,
         float gain) {
  constexpr float kSlow = kPadSlowdown;
  const float span = length / kSlow;
  const Shape fast = {shape.attack / kSlow, shape.decay / kSlow, shape.release / kSlow};
  for (int tone : chord.tones)
    song.Add(song.pads, start / kSlow, gain, {Part::kPad, tone, length},
             [&] { return Render(span, fast, SawPair(kSlow * MidiHz(tone))); });
}

void Bass(Song& song, int note, float start, float length, float gain) {
  // A floor of FM brightness keeps the bass audible on a phone speaker.
  song.Add(song.dry, start, gain, {Part::kBass, note, length}, [&] {
    return Render(length, {0.004f, 0.3f, 0.03f}, Fm(MidiHz(note), 1.0f, Glide(1.6f, 0.7f, 0.08f)));
  });
}

void Pluck(Song& song, int note, float start, float gain) {
  song.Add(song.lead, start, gain, {Part::kPluck, note, 0.45f}, [&] {
    return Render(0.45f, {0.002f, 0.15f, 0.05f}, Fm(MidiHz(note), 1.0f, Glide(2.5f, 0.2f, 0.06f)));
  });
}

void Kick(Song& song, float start, float gain) {
  // The short beater on top is what a phone speaker plays of a kick.
  song.Add(song.dry, start, gain, {Part::kKick, 0, 0.3f}, [] {
    Sample hit = Render(0.3f, {0.001f, 0.12f, 0.05f}, Drop(180.0f, 52.0f, 0.03f));
    const Sample beater = Render(0.03f, {0.0005f, 0.008f, 0.01f}, Drop(700.0f, 220.0f, 0.008f));
    for (size_t i = 0; i < beater.size(); ++i) hit[i] += 0.35f * beater[i];
    return hit;
  });
}

void Snare(Song& song, float start, float gain) {
  song.Add(song.dry, start, gain, {Part::kSnare, 0, 0.22f}, [&] {
    Sample hit =
        Render(0.22f, {0.001f, 0.07f, 0.06f}, FixedNoise(song.noise, Band::kBand, 1800.0f, 0.9f));
    const Sample body = Render(0.12f, {0.001f, 0.04f, 0.04f}, Tone(190.0f));
    for (size_t i = 0; i < body.size(); ++i) hit[i] += 0.6f * body[i];
    return hit;
  });
}

void Hat(Song& song, float start, float gain, float decay) {
  // Band-passed rather than high-passed: airy, with no hiss above 10 kHz.
  song.Add(song.dry, start, gain, {Part::kHat, 0, 4.0f * decay}, [&] {
    return Render(4.0f * decay, {0.0005f, decay, 2.0f * decay},
                  FixedNoise(song.noise, Band::kBand, 8000.0f, 0.8f));
  });
}

void MainBgm(Bus& out, Noise& noise) {
  // C G Am F C G F G7, upbeat at 120: four-to-the-bar feel, bright arpeggio, a bell melody.
  static constexpr std::array<Chord, kMainBars> kChords = {{
      {36, {55, 60, 64, 67}},
      {43, {55, 59, 62, 67}},
      {45, {57, 60, 64, 69}},
      {41, {57, 60, 65, 69}},
      {36, {55, 60, 64, 67}},
      {43, {55, 59, 62, 67}},
      {41, {57, 60, 65, 69}},
      {43, {55, 59, 62, 65}},
  }};
  struct Note {
    int step, note, steps;
  };
  static constexpr std::array<Note, 33> kMelody = {{
      {0, 76, 3},   {4, 79, 3},   {8, 79, 2},   {10, 76, 2},  {12, 74, 4},  {16, 74, 6},
      {24, 74, 2},  {26, 79, 6},  {32, 76, 3},  {36, 72, 3},  {40, 76, 2},  {42, 79, 2},
      {44, 81, 4},  {48, 81, 6},  {56, 79, 4},  {60, 77, 4},  {64, 76, 3},  {68, 79, 3},
      {72, 84, 4},  {76, 81, 4},  {80, 79, 6},  {88, 74, 2},  {90, 76, 2},  {92, 79, 4},
      {96, 81, 4},  {100, 79, 2}, {102, 77, 2}, {104, 76, 4}, {108, 74, 4}, {112, 74, 8},
      {120, 71, 2}, {122, 72, 2}, {124, 74, 4},
  }};
  Song song(out, kMainBpm, noise);
  for (int bar = 0; bar < kMainBars; ++bar)
    Pad(song, kChords[bar], song.At(16 * bar), song.At(16) + 0.6f, {0.25f, 0.0f, 0.6f}, 0.08f);
  EachHit("1..1..5.1..1..8.", kMainBars, [&](int s, char mark) {
    const int root = kChords[s / 16].root;
    Bass(song, root + (mark == '5' ? 7 : mark == '8' ? 12 : 0), song.At(s), song.At(3), 0.3f);
  });
  int arp = 0;
  EachHit("x.x.x.x.x.x.x.x.", kMainBars, [&](int s, char) {
    static constexpr std::array<int, 4> kOrder = {1, 2, 3, 2};
    Pluck(song, kChords[s / 16].tones[kOrder[arp++ % 4]] + 12, song.At(s), 0.16f);
  });
  for (const Note& n : kMelody) {
    const float length = song.At(n.steps) + 0.25f;
    song.Add(song.lead, song.At(n.step), 0.26f, {Part::kLead, n.note, length}, [&] {
      return Render(length, {0.01f, 0.5f, 0.25f},
                    Fm(MidiHz(n.note), 2.0f, Glide(1.0f, 0.3f, 0.15f)));
    });
  }
  EachHit("x.......x.......", kMainBars, [&](int s, char) { Kick(song, song.At(s), 0.5f); });
  EachHit("....x.......x...", kMainBars, [&](int s, char) { Snare(song, song.At(s), 0.25f); });
  EachHit("..x...x...x...x.", kMainBars, [&](int s, char) { Hat(song, song.At(s), 0.16f, 0.03f); });
  MixSong(song, 2000.0f, {3, 0.35f, 3500.0f});
}

// Pumps the pads after each kick, which pushes the groove forward. The curve is back at full gain
// when the next beat starts, and the loop is a whole number of beats, so it repeats seamlessly.
void DuckOnBeats(Song& song) {
  constexpr float kDepth = 0.6f, kDip = 0.004f, kRecover = 0.1f;
  const float tick = kPadSlowdown * kInvRate;  // seconds per sample of the pad bus
  const int beat = static_cast<int>(std::lround(song.At(4) / tick));
  const float rest = std::exp(-static_cast<float>(beat) * tick / kRecover);
  std::vector<float> curve(beat);
  for (int i = 0; i < beat; ++i) {
    const float t = static_cast<float>(i) * tick;
    const float recover = (std::exp(-t / kRecover) - rest) / (1.0f - rest);  // 0 at the next beat
    curve[i] = 1.0f - kDepth * (1.0f - std::exp(-t / kDip)) * recover;
  }
  std::vector<float>& pads = song.pads.samples;
  for (size_t i = 0; i < pads.size(); ++i) pads[i] *= curve[i % beat];
}

void ContentsBgm(Bus& out, Noise& noise) {
  // Am F Dm E Am F G E at 140: four on the floor, a galloping bass, a tight minor ostinato, and
  // pads that duck on every beat.
  static constexpr std::array<Chord, kContentsBars> kChords = {{
      {45, {57, 60, 64, 69}},
      {41, {57, 60, 65, 69}},
      {38, {57, 62, 65, 69}},
      {40, {56, 59, 64, 68}},
      {45, {57, 60, 64, 69}},
      {41, {57, 60, 65, 69}},
      {43, {55, 59, 62, 67}},
      {40, {56, 59, 64, 68}},
  }};
  Song song(out, kContentsBpm, noise);
  for (int bar = 0; bar < kContentsBars; ++bar)
    Pad(song, kChords[bar], song.At(16 * bar), song.At(16) + 0.3f, {0.05f, 0.0f, 0.3f}, 0.09f);
  EachHit("1.18.11.1.18.1.8", kContentsBars, [&](int s, char mark) {
    const int root = kChords[s / 16].root;
    Bass(song, root + (mark == '8' ? 12 : 0), song.At(s), song.At(1) + 0.03f, 0.28f);
  });
  EachHit("xxxxxxxxxxxxxxxx", kContentsBars, [&](int s, char) {
    const int octave = (s / 4) % 2 == 0 ? 24 : 12;
    Pluck(song, kChords[s / 16].tones[s % 4] + octave, song.At(s), 0.16f);
  });
  EachHit("x...x...x...x...", kContentsBars, [&](int s, char) { Kick(song, song.At(s), 0.55f); });
  EachHit("....x.......x...", kContentsBars, [&](int s, char) { Snare(song, song.At(s), 0.35f); });
  for (int s : {124, 126, 127})  // a fill into the loop's start
    Snare(song, song.At(s), 0.22f);
  EachHit("..x...x...x...x.", kContentsBars,
          [&](int s, char) { Hat(song, song.At(s), 0.13f, 0.03f); });
  EachHit("xxxxxxxxxxxxxxxx", kContentsBars,
          [&](int s, char) { Hat(song, song.At(s), s % 2 ? 0.06f : 0.03f, 0.015f); });
  DuckOnBeats(song);
  MixSong(song, 1400.0f, {3, 0.3f, 3000.0f});
}

void LoginBgm(Bus& out, Noise& noise) {
  // Fmaj7 Dm9 Bbmaj7 Csus at 80, a key away from the mine's music: slow pads, a sustained bass and
  // a sparse electric-piano arpeggio with a long echo; no drums.
  static constexpr std::array<Chord, kLoginBars> kChords = {{
      {41, {53, 57, 60, 64}},
      {38, {53, 57, 60, 64}},
      {46, {53, 57, 58, 62}},
      {36, {55, 60, 62, 67}},
  }};
  Song song(out, kLoginBpm, noise);
  for (int bar = 0; bar < kLoginBars; ++bar) {
    Pad(song, kChords[bar], song.At(16 * bar), song.At(16) + 1.6f, {1.0f, 0.0f, 1.6f}, 0.09f);
    const float length = song.At(16) + 0.5f;
    song.Add(song.dry, song.At(16 * bar), 0.15f, {Part::kBass, kChords[bar].root, length}, [&] {
      return Render(length, {0.08f, 0.0f, 0.5f}, Tone(MidiHz(kChords[bar].root)));
    });
  }
  int arp = 0;
  EachHit("x...x...x.x...x.", kLoginBars, [&](int s, char) {
    static constexpr std::array<int, 5> kOrder = {0, 1, 2, 3, 2};
    const int note = kChords[s / 16].tones[kOrder[arp++ % 5]] + 12;
    song.Add(song.lead, song.At(s), 0.3f, {Part::kPiano, note, 1.6f}, [&] {
      return Render(1.6f, {0.003f, 0.6f, 0.3f}, Fm(MidiHz(note), 1.0f, Glide(1.8f, 0.3f, 0.25f)));
    });
  });
  MixSong(song, 600.0f, {3, 0.5f, 1800.0f});
}

using Maker = void (*)(Bus&, Noise&);

// One row per clip, by id: SFX_type first, then the music.
struct ClipKind {
  const char* name;  // as the console shows it
  float seconds;
  float peak_db;  // loudest sample after mastering: frequent, overlapping sounds sit lower
  Maker make;
};

constexpr ClipKind kClips[] = {
    {"Gun", 0.12f, -5.0f, Gun},  // fires up to five times a second
    {"Drone_Normal", 0.10f, -9.0f, DroneNormal},
    {"Drone_Cannon", 0.30f, -4.0f, DroneCannon},
    {"Gun_Fx", 0.22f, -8.0f, GunFx},  // every hit of the player's shots
    {"Drone_Normal_Fx", 0.15f, -4.0f, DroneNormalFx},
    {"Drone_Cannon_Fx", 0.45f, -4.0f, DroneCannonFx},
    {"Button", 0.06f, -6.0f, Button},
    {"Upgrade", 0.45f, -6.0f, Upgrade},
    {"Draw", 0.40f, -5.0f, Draw},  // one per revealed card, 0.08 s apart
    {"Select", 0.12f, -9.0f, Select},
    {"UnSelect", 0.14f, -9.0f, UnSelect},
    {"S_Upgrade", 0.90f, -2.0f, SUpgrade},
    {"Tik", 0.05f, -6.0f, Tik},
    {"Rebirth", 1.50f, -2.0f, Rebirth},
    {"Bonus", 0.55f, -3.0f, Bonus},
    {"MainBGM", LoopSeconds(kMainBars, kMainBpm), -3.0f, MainBgm},
    {"ContentsBGM", LoopSeconds(kContentsBars, kContentsBpm), -3.0f, ContentsBgm},
    {"LoginBGM", LoopSeconds(kLoginBars, kLoginBpm), -4.0f, LoginBgm},
};
static_assert(std::size(kClips) == kClipCount, "one row per clip id");

}  // namespace

const char* ClipName(int clip) { return Valid(clip) ? kClips[clip].name : "?"; }

float ClipLength(int clip) { return Valid(clip) ? kClips[clip].seconds : 0.0f; }

int SampleCount(int clip) {
  return static_cast<int>(std::lround(static_cast<double>(ClipLength(clip)) * kSampleRate));
}

bool ClipLoops(int clip) { return clip >= kMainBgm && clip < kClipCount; }

Pcm Synthesize(int clip) {
  if (!Valid(clip)) return {};
  Bus bus{std::vector<float>(SampleCount(clip)), ClipLoops(clip)};
  Noise noise(0x9E3779B9u * static_cast<uint32_t>(clip + 1));
  kClips[clip].make(bus, noise);
  if (!bus.wrap) RemoveDc(bus.samples);
  return ToPcm(bus.samples, kClips[clip].peak_db);
}

}  // namespace sound_bank
