/*
 * Draws the boss stages' art from code. The floor is computed pixel by pixel: coordinates pick a
 * stone, hashed values and noise shade it, and closeness to a seam or crack mixes in the ember
 * colour. The portrait turns one look into two distance functions, body and crest, which are
 * joined for the outline and used singly for the fills. Later shapes are painted over earlier
 * ones, so the order of the calls is part of the picture.
 */
#include "app/draw/boss_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/draw/art_noise.h"
#include "scene/monster_looks.h"

namespace {

Vec4 Rgba(Color c, float a = 1.f) { return Vec4(c.r, c.g, c.b, a); }
// A k above 1 brightens, each channel capped on its own: 0.9 at 1.3 gives 1, not 1.17.
Vec4 Shade(Color c, float k) {
  return Vec4(std::min(c.r * k, 1.f), std::min(c.g * k, 1.f), std::min(c.b * k, 1.f), 1.f);
}

}  // namespace

Bitmap MakeArenaFloor(int size) {
  Bitmap out(size, size);
  const int tiles = 2;
  const float tile = float(size) / float(tiles);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      Vec2 p = Vec2(float(x), float(y)) / float(size);
      // Rows of flagstones, every other row offset by half a stone.
      int ty = int(float(y) / tile);
      float ox = (ty % 2) * tile * 0.5f;
      // Wrapping the shifted x makes the halves cut by the left and right borders one stone: in
      // the second row at size 256, x = 10 and x = 200 become 74 and 8, both in stone 0 with the
      // same tone.
      float xs = std::fmod(float(x) + ox, float(size));
      int tx = int(xs / tile);
      float fx = xs - float(tx) * tile, fy = float(y) - float(ty) * tile;
      float edge = std::min(std::min(fx, fy), std::min(tile - 1.f - fx, tile - 1.f - fy));
      float tone = 0.75f + 0.35f * art::Rand(tx, ty, 41U);
      // The frequency equals the period, 7 and 7, so the grain meets itself at the opposite
      // border.
      float grain = art::Fbm(p * 7.f, 43U, 7);
      Vec3 c = Vec3(0.22f, 0.19f, 0.21f) * tone * (0.75f + 0.5f * grain);
      // Cracks and the seams between stones glow like embers.
      float crack = std::abs(art::ValueNoise(p * 5.f, 47U, 5) - 0.5f);
      // The reversed edges make these fall with distance: the seam's glow is 1 up to half a pixel
      // away, about 0.9 at one pixel and 0 from three.
      float glow =
          std::max(glm::smoothstep(3.f, 0.5f, edge), glm::smoothstep(0.025f, 0.f, crack) * 0.6f);
      c = glm::mix(c * (0.6f + 0.4f * glm::smoothstep(0.f, 4.f, edge)), Vec3(0.85f, 0.22f, 0.1f),
                   glow * 0.7f);
      out.Set(x, y, Vec4(c, 1.f));
    }
  }
  return out;
}

void PaintBossPicture(Painter& p, int n) {
  using monster_looks::Body;
  using monster_looks::Crest;
  const monster_looks::Look k = monster_looks::LookOf(n);
  const Vec4 line = Vec4(0.08f, 0.05f, 0.07f, 1.f);
  const float w = 0.3f * std::min(k.width, 1.15f);
  const Vec2 c(0.5f, 0.58f);
  auto body = [&](Vec2 q) {
    switch (k.body) {
      case Body::Blob:
        return sdf::Ellipse(q, c, Vec2(w, 0.28f));
      case Body::Pillar:
        return sdf::Box(q, c + Vec2(0.f, -0.02f), Vec2(w * 0.8f, 0.32f), w * 0.75f);
      case Body::Block:
        return sdf::Box(q, c, Vec2(w * 0.9f, 0.26f), 0.05f);
      case Body::Drum:
      default:
        return sdf::Box(q, c, Vec2(w, 0.27f), 0.1f);
    }
  };
  // y grows downwards, and top is about the body's upper edge: 0.58 - 0.02 - 0.32 = 0.24 for a
  // pillar, 0.58 - 0.28 = 0.3 for a blob. Horns and spikes start below it so that they join the
  // body.
  const float top = k.body == Body::Pillar ? 0.24f : 0.3f;
  auto crest = [&](Vec2 q) {
    switch (k.crest) {
      case Crest::Horns: {
        std::array<Vec2, 3> left{Vec2(0.3f, top + 0.08f), Vec2(0.4f, top + 0.06f),
                                 Vec2(0.26f, top - 0.14f)};
        std::array<Vec2, 3> right{Vec2(0.7f, top + 0.08f), Vec2(0.6f, top + 0.06f),
                                  Vec2(0.74f, top - 0.14f)};
        return sdf::Union(sdf::Polygon(q, left), sdf::Polygon(q, right));
      }
      case Crest::Spikes: {
        std::array<Vec2, 3> spike{Vec2(0.4f, top + 0.06f), Vec2(0.6f, top + 0.06f),
                                  Vec2(0.5f, top - 0.18f)};
        return sdf::Polygon(q, spike);
      }
      case Crest::Crown:
      default:
        return sdf::Star(q, Vec2(0.5f, top - 0.02f), 0.14f, 0.07f, 5, 0.f);
    }
  };
  // Shadow on the ground, outline, then the fills.
  p.Fill([&](Vec2 q) { return sdf::Ellipse(q, Vec2(0.5f, 0.9f), Vec2(0.3f, 0.05f)); },
         Paint(Vec4(0.f, 0.f, 0.f, 0.35f)));
  auto all = [&](Vec2 q) { return sdf::Union(body(q), crest(q)); };
  p.Fill(all, Paint(line), 0.025f);
  Vec4 crest_top = k.crest == Crest::Crown ? Vec4(1.f, 0.9f, 0.45f, 1.f) : Shade(k.dark, 1.6f);
  Vec4 crest_bottom = k.crest == Crest::Crown ? Vec4(0.85f, 0.55f, 0.1f, 1.f) : Rgba(k.dark);
  p.Fill(crest, Paint(crest_top, crest_bottom, top - 0.18f, top + 0.08f));
  // Filled after the crest, so the body hides the crest's base.
  p.Fill(body, Paint(Shade(k.skin, 1.3f), Shade(k.skin, 0.6f), 0.3f, 0.88f));
  // A highlight on the upper left and the belly's darker band.
  p.Tint(
      [&](Vec2 q) { return sdf::Ellipse(q, c + Vec2(-w * 0.45f, -0.14f), Vec2(w * 0.3f, 0.07f)); },
      Vec4(1.f, 1.f, 1.f, 0.35f));
  p.Tint([&](Vec2 q) { return sdf::Ellipse(q, c + Vec2(0.f, 0.16f), Vec2(w * 0.7f, 0.07f)); },
         Vec4(Shade(k.dark, 1.f).r, Shade(k.dark, 1.f).g, Shade(k.dark, 1.f).b, 0.4f));
  // The eyes: a glowing visor with two slits, angry brows over them.
  const float ey = c.y - 0.06f;
  p.Fill([&](Vec2 q) { return sdf::Box(q, Vec2(0.5f, ey), Vec2(w * 0.72f, 0.06f), 0.05f); },
         Paint(line));
  for (float side : {-1.f, 1.f}) {
    Vec2 e(0.5f + side * w * 0.36f, ey);
    // The sign of side mirrors the tilt, so the two eyes slant opposite ways.
    p.Fill([&](Vec2 q) { return sdf::Box(q, e, Vec2(0.055f, 0.028f), 0.02f, side * 14.f); },
           Paint(Vec4(1.f), Rgba(k.eyes), ey - 0.03f, ey + 0.03f));
  }
  // Teeth along the mouth.
  for (int t = 0; t < 4; t++) {
    // Centres at 0.41, 0.47, 0.53 and 0.59: teeth 0.05 wide with 0.01 between them.
    float x = 0.5f + (float(t) - 1.5f) * 0.06f;
    std::array<Vec2, 3> tooth{Vec2(x - 0.025f, ey + 0.1f), Vec2(x + 0.025f, ey + 0.1f),
                              Vec2(x, ey + 0.15f)};
    p.Fill([&](Vec2 q) { return sdf::Polygon(q, tooth); }, Paint(Vec4(0.96f, 0.94f, 0.86f, 1.f)));
  }
}
