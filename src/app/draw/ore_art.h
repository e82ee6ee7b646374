// The ore materials, generated: one look per ore kind, drawn into the block atlas (one column
// per kind, side by side) and into the ore pictures of the interface, so a card shows the same
// material as the block in the field. Also the ground texture.
#pragma once

#include <cstdint>

#include "app/draw/bitmap.h"

inline constexpr int kOreKinds = 94;
// The atlas width of one kind, as the blocks' texture window is set.
inline constexpr float kOreColumnWidth = 0.010638f;

enum class OrePattern : uint8_t {
  Stone,
  Dirt,
  Speckles,
  Veins,
  Crystals,
  Nuggets,
  Gem,
  Core,
  Bands
};

struct OreLook {
  OrePattern pattern = OrePattern::Stone;
  Vec3 rock{0.5f};       // host rock
  Vec3 ore{0.5f};        // the mineral
  float richness = 0.f;  // 0 for the first kinds, 1 for the last: more vivid, more sparkle
  float glow = 0.f;      // how much the mineral glows
  uint32_t seed = 0;
};

OreLook OreLookOf(int kind);
// The material at uv (0..1 over one block face, y down); `pixel` is one pixel in uv units so
// small features stay anti-aliased at any resolution.
Vec3 OreColorAt(const OreLook& look, Vec2 uv, float pixel);

// kOreKinds columns of column_px square cells, each framed by a darker bevelled border.
Bitmap MakeOreAtlas(int column_px = 40);
// A tileable stone floor of 4 x 4 slabs.
Bitmap MakeGroundTexture(int size = 256);
