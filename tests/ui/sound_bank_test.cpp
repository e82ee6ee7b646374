#include "ui/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sound_bank::Pcm;

constexpr double kFullScale = 32768.0;

struct ClipCase {
  int clip;
  const char* name;  // as the console shows it
  bool music;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

const ClipCase kCases[] = {
    {int(SFX_type::Gun), "Gun", false},
    {int(SFX_type::Drone_Normal), "Drone_Normal", false},
    {int(SFX_type::Drone_Cannon), "Drone_Cannon", false},
    {int(SFX_type::Gun_Fx), "Gun_Fx", false},
    {int(SFX_type::Drone_Normal_Fx), "Drone_Normal_Fx", false},
    {int(SFX_type::Drone_Cannon_Fx), "Drone_Cannon_Fx", false},
    {int(SFX_type::Button), "Button", false},
    {int(SFX_type::Upgrade), "Upgrade", false},
    {int(SFX_type::Draw), "Draw", false},
    {int(SFX_type::Select), "Select", false},
    {int(SFX_type::UnSelect), "UnSelect", false},
    {int(SFX_type::S_Upgrade), "S_Upgrade", false},
    {int(SFX_type::Tik), "Tik", false},
    {int(SFX_type::Rebirth), "Rebirth", false},
    {int(SFX_type::Bonus), "Bonus", false},
    {sound_bank::kMainBgm, "MainBGM", true},
    {sound_bank::kContentsBgm, "ContentsBGM", true},
    {sound_bank::kLoginBgm, "LoginBGM", true},
};

// Synthesis takes a while; every test reads the same clips.
const std::vector<Pcm>& Clips() {
  static const std::vector<Pcm> clips = [] {
    std::vector<Pcm> all;
    for (int clip = 0; clip < sound_bank::kClipCount; ++clip)
      all.push_back(sound_bank::Synthesize(clip));
    return all;
  }();
  return clips;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from))) / kFullScale;
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

int LargestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
  int largest = 0;
  for (size_t i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= turn) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

constexpr int kFrame = 1024;

// Power spectrum of the Hann-windowed frame starting at `from`, zero-padded past the end.
std::vector<double> FramePower(const std::vector<int16_t>& s, size_t from) {
  std::vector<std::complex<double>> a(kFrame);
  for (int i = 0; i < kFrame; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrame);
    a[i] = from + i < s.size() ? window * s[from + i] / kFullScale : 0.0;
  }
  Fft(a);
  std::vector<double> power(kFrame / 2);
  for (int i = 0; i < kFrame / 2; ++i) power[i] = std::norm(a[i]);
  return power;
}

double BinHz(int bin) { return bin * 44100.0 / kFrame; }

// Coarse spectrogram, 8 time slices of `slice` samples by 24 third-octave bands, as a unit
// vector: two clips that sound alike (same pitches, same motion in time) point the same way.
// Past a clip's end it is silent, so a sound stretched to twice the length reads as different.
std::vector<double> Fingerprint(const std::vector<int16_t>& s, size_t slice) {
  constexpr int kSlices = 8, kBands = 24;
  std::vector<double> print(kSlices * kBands);
  const size_t frames = std::clamp<size_t>(slice / kFrame, 1, 8);
  for (int t = 0; t < kSlices; ++t) {
    for (size_t f = 0; f < frames; ++f) {
      const size_t from = slice * t + slice * f / frames;
      if (from >= s.size()) break;
      const std::vector<double> power = FramePower(s, from);
      for (int bin = 1; bin < kFrame / 2; ++bin) {
        const double octave = std::log2(BinHz(bin) / 60.0);  // 60 Hz .. 15 kHz
        const int band = std::clamp(static_cast<int>(octave * kBands / 8.0), 0, kBands - 1);
        print[t * kBands + band] += power[bin];
      }
    }
  }
  double norm = 0.0;
  for (double& v : print) {
    v = std::sqrt(v);
    norm += v * v;
  }
  for (double& v : print) v /= std::sqrt(norm);
  return print;
}

double Similarity(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  const size_t slice = std::max(a.size(), b.size()) / 8;
  const std::vector<double> pa = Fingerprint(a, slice), pb = Fingerprint(b, slice);
  double dot = 0.0;
  for (size_t i = 0; i < pa.size(); ++i) dot += pa[i] * pb[i];
  return dot;
}

class ClipTest : public testing::TestWithParam<ClipCase> {
 protected:
  const Pcm& pcm() const { return Clips()[GetParam().clip]; }
  const std::vector<int16_t>& samples() const { return pcm().samples; }
};

TEST_P(ClipTest, HasTheAnnouncedLengthAndKind) {
  const ClipCase& c = GetParam();
  const float seconds = sound_bank::ClipLength(c.clip);
  EXPECT_STREQ(sound_bank::ClipName(c.clip), c.name);
  EXPECT_EQ(pcm().sample_rate, sound_bank::kSampleRate);
  EXPECT_EQ(samples().size(), static_cast<size_t>(sound_bank::SampleCount(c.clip)));
  EXPECT_EQ(sound_bank::SampleCount(c.clip), std::lround(seconds * 44100.0));
  EXPECT_EQ(sound_bank::ClipLoops(c.clip), c.music);
  if (c.music) {
    EXPECT_GE(seconds, 8.0f);
    EXPECT_LE(seconds, 20.0f);
  } else {
    EXPECT_GE(seconds, 0.04f);
    EXPECT_LE(seconds, 1.6f);
  }
}

TEST_P(ClipTest, IsAudibleWithHeadroom) {
  const std::vector<int16_t>& s = samples();
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(Db(Rms(s, 0, s.size())), -35.0);
  EXPECT_LT(Db(peak / kFullScale), -1.0);
}

TEST_P(ClipTest, CarriesNoDcOffset) {
  double sum = 0.0;
  for (int16_t v : samples()) sum += v;
  EXPECT_LT(std::abs(sum / static_cast<double>(samples().size())) / kFullScale, 0.002);
}

// A gentle high end: little energy above 8 kHz, where small speakers turn sounds shrill.
TEST_P(ClipTest, KeepsTheHighEndGentle) {
  const std::vector<int16_t>& s = samples();
  double total = 0.0, high = 0.0;
  for (size_t from = 0; from < s.size(); from += kFrame / 2) {
    const std::vector<double> power = FramePower(s, from);
    for (int bin = 1; bin < kFrame / 2; ++bin) {
      total += power[bin];
      if (BinHz(bin) > 8000.0) high += power[bin];
    }
  }
  EXPECT_LT(high / total, 0.05);
}

TEST_P(ClipTest, JoinsSilenceOrItselfWithoutAClick) {
  const std::vector<int16_t>& s = samples();
  const size_t n = s.size();
  if (!GetParam().music) {
    // Starts and ends at silence, and has rung out before the clip (and its pooled sound
    // object) ends, rather than being cut off under a fade.
    EXPECT_LE(std::abs(s.front()), 100);
    EXPECT_LE(std::abs(s.back()), 100);
    double loudest = 0.0;
    const size_t window = n / 10;
    for (size_t from = 0; from + window <= n; from += window / 2)
      loudest = std::max(loudest, Rms(s, from, from + window));
    EXPECT_LT(Rms(s, n - window, n), 0.15 * loudest);
    return;
  }
  // The step across the seam is no larger than the steps just before and after it, and the
  // level does not dip there (a tail that did not wrap around would leave a hole).
  const size_t near = 2205;  // 50 ms
  const int around = std::max(LargestStep(s, n - near, n), LargestStep(s, 0, near));
  EXPECT_LE(std::abs(s.front() - s.back()), around);
  EXPECT_GT(Rms(s, 0, near), 0.3 * Rms(s, 0, n));
  EXPECT_GT(Rms(s, n - near, n), 0.3 * Rms(s, 0, n));
}

INSTANTIATE_TEST_SUITE_P(EveryClip, ClipTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

TEST(SoundBank, EveryClipSoundsDifferent) {
  for (int a = 0; a < sound_bank::kClipCount; ++a)
    for (int b = a + 1; b < sound_bank::kClipCount; ++b)
      EXPECT_LT(Similarity(Clips()[a].samples, Clips()[b].samples), 0.9)
          << kCases[a].name << " vs " << kCases[b].name;
}

TEST(SoundBank, SynthesisIsDeterministic) {
  for (int clip = 0; clip < sound_bank::kClipCount; ++clip)
    EXPECT_EQ(sound_bank::Synthesize(clip).samples, Clips()[clip].samples) << kCases[clip].name;
}

// The gun fires up to five times a second; a longer clip would keep piling up pooled sounds.
TEST(SoundBank, GunFitsBetweenShots) {
  EXPECT_LE(sound_bank::ClipLength(int(SFX_type::Gun)), 0.15f);
}

TEST(SoundBank, UnknownIdsGiveNothing) {
  for (int clip : {-1, static_cast<int>(sound_bank::kClipCount), 1000}) {
    EXPECT_TRUE(sound_bank::Synthesize(clip).samples.empty()) << clip;
    EXPECT_EQ(sound_bank::ClipLength(clip), 0.0f) << clip;
    EXPECT_EQ(sound_bank::SampleCount(clip), 0) << clip;
    EXPECT_FALSE(sound_bank::ClipLoops(clip)) << clip;
    EXPECT_STREQ(sound_bank::ClipName(clip), "?") << clip;
  }
}

}  // namespace
