#include "app/draw/goldbox_art.h"

#include <algorithm>
#include <cmath>

#include "app/draw/art_noise.h"

namespace {

// Gold by the height of its relief: dark in the grooves, pale at the crests.
Vec3 GoldAt(float relief, float grain) {
  const Vec3 deep(0.45f, 0.26f, 0.04f), mid(0.93f, 0.66f, 0.16f), crest(1.f, 0.93f, 0.62f);
  Vec3 c =
      relief < 0.5f ? glm::mix(deep, mid, relief * 2.f) : glm::mix(mid, crest, relief * 2.f - 1.f);
  return c * (0.92f + 0.16f * grain);
}

// The face of a box of `size` at uv (0..1, y down).
Vec3 Face(int size, Vec2 uv, float pixel) {
  float grain = art::Fbm(uv * Vec2(3.f, 18.f), 17U + uint32_t(size), 0);
  float edge = std::min(std::min(uv.x, uv.y), std::min(1.f - uv.x, 1.f - uv.y));
  const float frame = 0.11f;
  // The frame: dark iron with a bevel; the panel inside: brushed gold, lit from the top left.
  if (edge < frame) {
    float bevel = glm::smoothstep(0.f, frame, edge);
    Vec3 iron = Vec3(0.28f, 0.17f, 0.07f) * (0.7f + 0.6f * bevel);
    // Rivets in the frame's corners and midpoints.
    for (float rx : {0.055f, 0.5f, 0.945f}) {
      for (float ry : {0.055f, 0.5f, 0.945f}) {
        if (rx == 0.5f && ry == 0.5f) continue;
        float d = glm::length(uv - Vec2(rx, ry));
        if (d < 0.032f + pixel) {
          float k = glm::clamp((0.032f - d) / pixel, 0.f, 1.f);
          iron = glm::mix(iron, GoldAt(1.f - d / 0.032f * 0.6f, 0.5f), k);
        }
      }
    }
    return iron;
  }
  float light = 0.55f + 0.35f * (1.f - (uv.x + uv.y) * 0.5f);
  Vec3 c = GoldAt(light, grain);
  // A thin dark groove inside the frame.
  float groove = std::abs(edge - frame - 0.025f);
  c *= 0.55f + 0.45f * glm::smoothstep(0.f, 0.012f + pixel, groove);
  if (size >= 2) {
    // Straps across the diagonals.
    float d1 = std::abs(uv.x - uv.y) * 0.7071f, d2 = std::abs(uv.x + uv.y - 1.f) * 0.7071f;
    float strap = std::min(d1, d2);
    if (strap < 0.05f)
      c = glm::mix(c, Vec3(0.36f, 0.2f, 0.06f), glm::smoothstep(0.05f, 0.04f, strap));
  }
  if (size == 3) {
    // A faceted ruby in the middle with its sparkle.
    Vec2 q = uv - Vec2(0.5f);
    float r = std::abs(q.x) + std::abs(q.y);
    if (r < 0.17f) {
      float facet = q.x < 0.f ? (q.y < 0.f ? 1.f : 0.7f) : (q.y < 0.f ? 0.8f : 0.5f);
      Vec3 ruby = Vec3(0.95f, 0.18f, 0.3f) * facet + Vec3(0.2f) * glm::smoothstep(0.06f, 0.f, r);
      c = glm::mix(c, ruby, glm::smoothstep(0.17f, 0.17f - pixel * 1.5f, r));
    } else if (r < 0.21f) {
      c = glm::mix(c, GoldAt(0.95f, grain), glm::smoothstep(0.21f, 0.2f, r));
    }
  }
  return c;
}

}  // namespace

Bitmap MakeGoldBoxAtlas(int face_px) {
  Bitmap out(face_px * 3, face_px);
  const float pixel = 1.f / float(face_px);
  for (int size = 1; size <= 3; size++) {
    for (int y = 0; y < face_px; y++) {
      for (int x = 0; x < face_px; x++) {
        Vec2 uv = (Vec2(float(x), float(y)) + 0.5f) * pixel;
        out.Set((size - 1) * face_px + x, y, Vec4(Face(size, uv, pixel), 1.f));
      }
    }
  }
  return out;
}

Bitmap MakeVaultFloor(int size) {
  Bitmap out(size, size);
  const int slabs = 5;
  const float slab = float(size) / float(slabs);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      Vec2 p = Vec2(float(x), float(y)) / float(size);
      int sx = int(float(x) / slab), sy = int(float(y) / slab);
      float fx = float(x) - float(sx) * slab, fy = float(y) - float(sy) * slab;
      float joint = glm::smoothstep(
          0.f, 2.5f, std::min(std::min(fx, fy), std::min(slab - 1.f - fx, slab - 1.f - fy)));
      float tone = 0.8f + 0.3f * art::Rand(sx, sy, 23U);
      Vec3 c = Vec3(0.3f, 0.24f, 0.22f) * tone * (0.8f + 0.4f * art::Fbm(p * 9.f, 29U, 9));
      c *= 0.5f + 0.5f * joint;
      // The gold inlay around the cell, so the cells of the floor read apart.
      float border = std::min(std::min(p.x, p.y), std::min(1.f - p.x, 1.f - p.y)) * float(size);
      if (border < 5.f)
        c = glm::mix(c, Vec3(0.9f, 0.66f, 0.2f), glm::smoothstep(5.f, 3.5f, border));
      out.Set(x, y, Vec4(c, 1.f));
    }
  }
  return out;
}
