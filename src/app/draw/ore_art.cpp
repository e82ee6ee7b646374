/*
 * Computes block colours from nothing but a look, a point and the pixel size, so the atlas and the
 * ore pictures show the same material. OreLookOf turns a kind number into colours, richness,
 * pattern and seed. OreColorAt then lays rock, one pattern and sparkles over each other. The
 * shapes are not stored: each pixel derives them again from Rnd, so their hash inputs must depend
 * on the look and the shape's index, not on the pixel. MakeOreAtlas samples this for each kind and
 * adds the border.
 */
#include "app/draw/ore_art.h"

#include <algorithm>
#include <array>

#include "app/draw/art_noise.h"
#include "app/draw/painter.h"

namespace {

using art::Fbm;
using art::Hash;
using art::Unit;

// Coverage from a signed distance, negative inside: 1 from half a pixel inside, 0.5 on the edge, 0
// from half a pixel outside.
float Cov(float d, float pixel) { return glm::clamp(0.5f - d / pixel, 0.f, 1.f); }
float Rnd(uint32_t seed, int i) { return Unit(Hash(seed * 977U + uint32_t(i) * 7919U + 1U)); }
// Uses draws 2 * i and 2 * i + 1, so points with different i share no draw. A draw of 0 lands on
// margin, a draw of 1 on 1 - margin.
Vec2 RndPoint(uint32_t seed, int i, float margin) {
  return Vec2(margin + (1.f - 2.f * margin) * Rnd(seed, 2 * i),
              margin + (1.f - 2.f * margin) * Rnd(seed, 2 * i + 1));
}

// The first mine's minerals read as the classics; after them hue walks the golden angle.
constexpr std::array<Vec3, 5> kFirstOres = {
    Vec3(0.16f, 0.16f, 0.18f),  // coal
    Vec3(0.93f, 0.50f, 0.22f),  // copper
    Vec3(0.80f, 0.78f, 0.74f),  // iron
    Vec3(1.00f, 0.80f, 0.18f),  // gold
    Vec3(0.20f, 0.88f, 0.45f),  // emerald
};

Vec3 RockBase(const OreLook& l, Vec2 uv, float pixel) {
  float n = Fbm(uv * 4.f, l.seed);
  Vec3 c = l.rock * (0.78f + 0.44f * n);
  float k = Fbm(uv * 2.5f + Vec2(7.f), l.seed + 9U);
  // The crack follows the line where the noise crosses 0.5. The edges are passed high to low, so
  // the result falls from 1 on the line to 0 at 0.02 + pixel.
  float crack = glm::smoothstep(0.02f + pixel, 0.f, std::abs(k - 0.5f));
  return c * (1.f - 0.45f * crack);
}

Vec3 Stone(const OreLook& l, Vec2 uv, float pixel) {
  // Cobbles: distance to the nearest and second nearest cell point darkens the joints.
  float d1 = 9.f, d2 = 9.f;
  int cell_i = 0;
  for (int i = 0; i < 9; i++) {
    float d = glm::length(uv - RndPoint(l.seed, i, 0.05f));
    if (d < d1) {
      d2 = d1;
      d1 = d;
      cell_i = i;
    } else {
      d2 = std::min(d2, d);
    }
  }
  // d2 - d1 is 0 midway between two cobbles, so the joint is full below 0.01 and gone above 0.035
  // + pixel.
  float joint = glm::smoothstep(0.035f + pixel, 0.01f, d2 - d1);
  Vec3 c = RockBase(l, uv, pixel) * (0.85f + 0.3f * Rnd(l.seed + 5U, cell_i));
  return c * (1.f - 0.5f * joint);
}

Vec3 Dirt(const OreLook& l, Vec2 uv, float pixel) {
  float grain = art::ValueNoise(uv * 18.f, l.seed + 3U);
  Vec3 c = l.rock * (0.75f + 0.5f * Fbm(uv * 3.f, l.seed)) * (0.9f + 0.2f * grain);
  for (int i = 0; i < 6; i++) {
    float r = 0.03f + 0.03f * Rnd(l.seed + 11U, i);
    // For draws in 0..1 the radius is 0.03 to 0.06, under the 0.08 margin, so the face's edge cuts
    // no pebble.
    float cov = Cov(glm::length(uv - RndPoint(l.seed + 13U, i, 0.08f)) - r, pixel);
    c = glm::mix(c, Vec3(0.55f, 0.52f, 0.48f) * (0.8f + 0.4f * Rnd(l.seed, i)), cov);
  }
  return c;
}

Vec3 Speckles(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  const int grid = 5;
  for (int gy = 0; gy < grid; gy++) {
    for (int gx = 0; gx < grid; gx++) {
      int i = gy * grid + gx;
      if (Rnd(l.seed + 21U, i) < 0.25f) continue;
      Vec2 center = (Vec2(float(gx), float(gy)) + RndPoint(l.seed + 23U, i, 0.2f)) / float(grid);
      // At most 0.07 * 1.3 = 0.091, nearly half of a 0.2 wide grid cell, and centres sit off the
      // middle, so a speckle can reach into the next cell; hence each pixel tests all 25 cells.
      float r = (0.035f + 0.035f * Rnd(l.seed + 25U, i)) * (1.f + 0.3f * l.richness);
      float d = glm::length(uv - center);
      float cov = Cov(d - r, pixel);
      if (cov <= 0.f) continue;
      float dome = 1.f - glm::clamp(glm::length(uv - center + Vec2(r * 0.35f)) / r, 0.f, 1.f);
      c = glm::mix(c, l.ore * (0.7f + 0.6f * dome), cov);
    }
  }
  return c;
}

Vec3 Veins(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  // Folds the noise so that 0.5 becomes the peak 1, which gives thin lines. At richness 0, w is
  // 0.1: the rock darkens from 0.84, ore fades in around 0.9 and the pale core runs from 0.965 to
  // 0.99.
  float ridge = 1.f - std::abs(2.f * Fbm(uv * 2.2f, l.seed + 31U) - 1.f);
  float w = 0.1f + 0.04f * l.richness;
  float mask = glm::smoothstep(1.f - w - pixel * 2.f, 1.f - w + pixel * 2.f, ridge);
  float core = glm::smoothstep(1.f - w * 0.35f, 1.f - w * 0.1f, ridge);
  c = glm::mix(c * (1.f - 0.35f * glm::smoothstep(1.f - w * 1.6f, 1.f - w, ridge)), l.ore, mask);
  return glm::mix(c, glm::mix(l.ore, Vec3(1.f), 0.55f), core);
}

Vec3 Crystals(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  int count = 4 + int(Rnd(l.seed + 41U, 0) * 3.f);
  for (int i = 0; i < count; i++) {
    Vec2 center = RndPoint(l.seed + 43U, i, 0.22f);
    // y points down, so -1.5708 is straight up; for draws in 0..1 the crystal leans by up to 1.2
    // radians either way.
    float angle = (Rnd(l.seed + 45U, i) - 0.5f) * 2.4f - 1.5708f;
    Vec2 a(std::cos(angle), std::sin(angle)), n(-a.y, a.x);
    float len = 0.26f + 0.16f * Rnd(l.seed + 47U, i), wid = 0.13f + 0.06f * Rnd(l.seed + 49U, i);
    Vec2 tip = center + a * (len * 0.5f), tail = center - a * (len * 0.5f);
    std::array<Vec2, 6> pts = {tip,
                               tip - a * wid + n * (wid * 0.5f),
                               tail + a * (wid * 0.3f) + n * (wid * 0.5f),
                               tail,
                               tail + a * (wid * 0.3f) - n * (wid * 0.5f),
                               tip - a * wid - n * (wid * 0.5f)};
    float d = sdf::Polygon(uv, pts);
    float cov = Cov(d, pixel);
    if (cov <= 0.f) continue;
    float side = glm::dot(uv - center, n) > 0.f ? 1.15f : 0.7f;
    float edge = Cov(d + 1.5f * pixel, pixel);  // darker rim inside the outline
    Vec3 face = l.ore * side * (0.8f + 0.3f * glm::dot(uv - tail, a) / len);
    c = glm::mix(c, glm::mix(l.ore * 0.45f, face, edge), cov);
  }
  return c;
}

Vec3 Nuggets(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  int count = 4 + int(Rnd(l.seed + 51U, 0) * 3.f);
  for (int i = 0; i < count; i++) {
    Vec2 center = RndPoint(l.seed + 53U, i, 0.2f);
    float r = 0.08f + 0.06f * Rnd(l.seed + 55U, i);
    float wobble = (art::ValueNoise(uv * 14.f, l.seed + uint32_t(i)) - 0.5f) * 0.05f;
    float d = glm::length(uv - center) - r + wobble;
    float cov = Cov(d, pixel);
    if (cov <= 0.f) continue;
    // A metal lump lit from the upper left, with a sharp highlight.
    Vec2 q = (uv - center) / r;
    // Height of a unit ball over q. The wobble can push the outline past r, where 1 - dot(q, q)
    // turns negative, so it is held at 0 before the root.
    float z = std::sqrt(glm::max(0.f, 1.f - glm::dot(q, q)));
    float lambert =
        glm::max(0.f, glm::dot(Vec3(q.x, q.y, z), glm::normalize(Vec3(-0.5f, -0.6f, 0.7f))));
    float specular = std::pow(lambert, 24.f);
    Vec3 metal = l.ore * (0.35f + 0.8f * lambert) + Vec3(specular * 0.8f);
    c = glm::mix(c * 0.7f, metal, cov);
  }
  return c;
}

Vec3 Gem(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  Vec2 center(0.5f + (Rnd(l.seed + 61U, 0) - 0.5f) * 0.1f,
              0.5f + (Rnd(l.seed + 61U, 1) - 0.5f) * 0.1f);
  float r = 0.27f + 0.06f * Rnd(l.seed + 63U, 0);
  int sides = 6 + 2 * int(Rnd(l.seed + 65U, 0) * 2.f);
  Vec2 q = uv - center;
  float ang = std::atan2(q.y, q.x);
  float step = 6.2831853f / float(sides);
  // Rounds the angle to the nearest side. With 6 sides a step is 60 degrees: 50 degrees gives
  // sector 1 and local -10, and the cosine below projects the point onto that side's normal.
  float sector = std::floor(ang / step + 0.5f);
  float local = ang - sector * step;
  float dist = glm::length(q) * std::cos(local);  // distance to the flat side
  float outer = dist - r, inner = dist - r * 0.55f;
  float cov = Cov(outer, pixel);
  if (cov <= 0.f) return c;
  float facet = 0.72f + 0.4f * std::cos(sector * step + 2.3f);
  Vec3 col = l.ore * facet;
  col = glm::mix(col, glm::mix(l.ore, Vec3(1.f), 0.35f), Cov(inner, pixel));
  col = glm::mix(l.ore * 0.4f, col, Cov(outer + 1.5f * pixel, pixel));
  float shine = glm::smoothstep(0.06f, 0.f, glm::length(q - Vec2(-r, -r) * 0.3f));
  return glm::mix(c * 0.75f, col + Vec3(shine * 0.6f), cov);
}

Vec3 Core(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  float ridge = 1.f - std::abs(2.f * Fbm(uv * 2.6f, l.seed + 71U) - 1.f);
  float vein = glm::smoothstep(0.9f - pixel * 2.f, 0.92f + pixel * 2.f, ridge);
  float d = glm::length(uv - Vec2(0.5f));
  float glow = std::exp(-d * d / 0.025f);
  c = glm::mix(c * (1.f - 0.4f * glow), l.ore, glm::max(vein, glow * 0.9f));
  return c + glm::mix(l.ore, Vec3(1.f), 0.6f) * (glow * glow * 0.8f);
}

Vec3 Bands(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  float y = uv.y + 0.08f * (Fbm(uv * 2.f, l.seed + 81U) - 0.5f);
  float phase = Rnd(l.seed + 83U, 0) * 6.2831853f;
  float wave = std::sin(y * 6.2831853f * 2.5f + phase);
  // wave changes by about 15.7 at most per unit of y, so +-8 pixels' worth blends the band's edge
  // over roughly one pixel.
  float mask = glm::smoothstep(0.35f - pixel * 8.f, 0.35f + pixel * 8.f, wave);
  float sheen = 0.65f + 0.45f * std::sin(uv.x * 4.f + y * 9.f + phase);
  return glm::mix(c, l.ore * sheen + Vec3(0.12f * sheen * sheen), mask);
}

Vec3 Sparkle(const OreLook& l, Vec2 uv, float pixel, Vec3 c) {
  // Rounds 3 * richness: kinds up to 15 get no sparkle, kind 16 gets the first, and three appear
  // from kind 78 on.
  int count = int(l.richness * 3.f + 0.5f);
  for (int i = 0; i < count; i++) {
    Vec2 d = glm::abs(uv - RndPoint(l.seed + 91U, i, 0.15f));
    // Kept to at least 0.6 pixel, or the thin arms could fall between the samples at small sizes.
    float len = 0.06f, w = glm::max(0.008f, pixel * 0.6f);
    float s = glm::max(glm::clamp(1.f - d.x / w, 0.f, 1.f) * glm::clamp(1.f - d.y / len, 0.f, 1.f),
                       glm::clamp(1.f - d.y / w, 0.f, 1.f) * glm::clamp(1.f - d.x / len, 0.f, 1.f));
    c = glm::mix(c, Vec3(1.f), s * 0.9f);
  }
  return c;
}

}  // namespace

OreLook OreLookOf(int kind) {
  OreLook l;
  kind = std::clamp(kind, 0, kOreKinds - 1);
  l.seed = Hash(uint32_t(kind) + 17U);
  l.richness = float(kind) / float(kOreKinds - 1);
  // Host rock darkens and cools with depth so the richer minerals stand out.
  float t = l.richness;
  l.rock = art::Hsv(glm::mix(0.08f, 0.74f, t), 0.12f + 0.2f * t, 0.6f - 0.3f * t);
  if (kind == 0) {
    l.pattern = OrePattern::Stone;
    l.rock = Vec3(0.56f, 0.56f, 0.58f);
    return l;
  }
  if (kind == 1) {
    l.pattern = OrePattern::Dirt;
    l.rock = Vec3(0.50f, 0.36f, 0.24f);
    return l;
  }
  int k = kind - 2;
  // Cycles through the seven patterns from Speckles to Bands: kind 2 gets Speckles, kind 8 Bands,
  // kind 9 Speckles again.
  l.pattern = OrePattern(int(OrePattern::Speckles) + k % 7);
  if (k < int(kFirstOres.size())) {
    l.ore = kFirstOres[size_t(k)];
  } else {
    // k is at least 5 here, so the hue starts at 3.22 and keeps growing; Hsv has to take hues
    // above 1.
    float hue = 0.13f + float(k) * 0.618034f;
    l.ore = art::Hsv(hue, 0.55f + 0.4f * t, 0.78f + 0.22f * t);
  }
  // Up to kind 46 only the Core pattern glows; after that the others rise slowly and reach 0.5 at
  // the last kind.
  l.glow = l.pattern == OrePattern::Core ? 1.f : glm::max(0.f, t - 0.5f);
  return l;
}

Vec3 OreColorAt(const OreLook& l, Vec2 uv, float pixel) {
  // Stone and Dirt return here with their own base and no sparkle; the other patterns start from
  // RockBase.
  switch (l.pattern) {
    case OrePattern::Stone:
      return Stone(l, uv, pixel);
    case OrePattern::Dirt:
      return Dirt(l, uv, pixel);
    default:
      break;
  }
  Vec3 c = RockBase(l, uv, pixel);
  switch (l.pattern) {
    case OrePattern::Speckles:
      c = Speckles(l, uv, pixel, c);
      break;
    case OrePattern::Veins:
      c = Veins(l, uv, pixel, c);
      break;
    case OrePattern::Crystals:
      c = Crystals(l, uv, pixel, c);
      break;
    case OrePattern::Nuggets:
      c = Nuggets(l, uv, pixel, c);
      break;
    case OrePattern::Gem:
      c = Gem(l, uv, pixel, c);
      break;
    case OrePattern::Core:
      c = Core(l, uv, pixel, c);
      break;
    default:
      c = Bands(l, uv, pixel, c);
      break;
  }
  return Sparkle(l, uv, pixel, c);
}

namespace {

// Dark outer frame and a light top-left, dark bottom-right bevel: blocks read as blocks.
float BorderShade(int x, int y, int size) {
  int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
  if (edge == 0) return 0.35f;
  if (edge == 1) return 0.55f;
  if (edge > 3) return 1.f;
  // Pixels 2 and 3 from the edge form the bevel, split along the diagonal from the lower left to
  // the upper right corner.
  return (x + y < size) ? 1.2f : 0.8f;
}

}  // namespace

Bitmap MakeOreAtlas(int column_px) {
  Bitmap atlas(column_px * kOreKinds, column_px);
  float pixel = 1.f / float(column_px);
  for (int kind = 0; kind < kOreKinds; kind++) {
    OreLook look = OreLookOf(kind);
    for (int y = 0; y < column_px; y++) {
      for (int x = 0; x < column_px; x++) {
        // Samples at pixel centres: with 40 pixels, uv runs from 0.0125 to 0.9875.
        Vec2 uv((float(x) + 0.5f) * pixel, (float(y) + 0.5f) * pixel);
        Vec3 c = OreColorAt(look, uv, pixel) * BorderShade(x, y, column_px);
        atlas.Set(kind * column_px + x, y, Vec4(c, 1.f));
      }
    }
  }
  return atlas;
}

Bitmap MakeGroundTexture(int size) {
  Bitmap out(size, size);
  const int slabs = 4;
  float slab = float(size) / float(slabs);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      Vec2 p = Vec2(float(x), float(y)) / float(size);
      int sx = int(float(x) / slab), sy = int(float(y) / slab);
      float fx = float(x) - float(sx) * slab, fy = float(y) - float(sy) * slab;
      // 0 on both outermost pixels of a slab (0 and 63 at size 256), so the texture's own border
      // lies in a dark joint when tiled.
      float edge = std::min(std::min(fx, fy), std::min(slab - 1.f - fx, slab - 1.f - fy));
      float joint = glm::smoothstep(0.f, 3.f, edge);
      float tone = 0.85f + 0.3f * art::Rand(sx, sy, 5U);
      float n = Fbm(p * 8.f, 3U, 8);
      Vec3 c = Vec3(0.42f, 0.37f, 0.33f) * tone * (0.8f + 0.4f * n);
      c *= 0.55f + 0.45f * joint;
      out.Set(x, y, Vec4(c, 1.f));
    }
  }
  return out;
}
