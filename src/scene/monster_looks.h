// The look of each stage number's monsters, shared by the scene (the models' skins) and the
// client's boss pictures, so that a stage's boss on the panel is the one met in the arena. Each
// number gets its own hue, body shape, crest and eye colour.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace monster_looks {

enum class Body : int { Blob, Pillar, Block, Drum };
enum class Crest : int { Horns, Spikes, Crown };

struct Look {
  Body body;
  Crest crest;
  Color skin;   // the body
  Color dark;   // the crest and the feet
  Color eyes;   // glowing
  float width;  // of the body, to its height
};

inline Color FromHsv(float h, float s, float v) {
  h = h - std::floor(h);
  float r = std::abs(h * 6.f - 3.f) - 1.f, g = 2.f - std::abs(h * 6.f - 2.f),
        b = 2.f - std::abs(h * 6.f - 4.f);
  auto c = [](float x) { return x < 0.f ? 0.f : (x > 1.f ? 1.f : x); };
  return Color(v * (1.f - s + s * c(r)), v * (1.f - s + s * c(g)), v * (1.f - s + s * c(b)), 1.f);
}

inline Look LookOf(int n) {
  // The golden ratio spreads neighbouring numbers' hues far apart.
  float hue = 0.03f + 0.618034f * float(n);
  Look k{};
  k.body = Body(n % 4);
  k.crest = Crest((n / 4) % 3);
  k.skin = FromHsv(hue, 0.55f + 0.05f * float(n % 3), 0.82f);
  k.dark = FromHsv(hue + 0.08f, 0.65f, 0.36f);
  k.eyes = FromHsv(hue + 0.5f, 0.7f, 1.f);
  k.width = 1.f + 0.12f * float((n / 12) % 3);
  return k;
}

}  // namespace monster_looks
