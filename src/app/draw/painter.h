// A small vector painter for the interface pictures: shapes are signed distance functions in
// picture units (0..1 on both axes, y down, like an SVG view box), filled with anti-aliased
// coverage so the pictures stay clean when the atlas is filtered up or down.
#pragma once

#include <span>
#include <vector>

#include "app/draw/bitmap.h"

namespace sdf {
float Circle(Vec2 p, Vec2 c, float r);
float Ellipse(Vec2 p, Vec2 c, Vec2 radii);
// A rectangle with rounded corners, turned by angle_deg about its centre.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0.f, float angle_deg = 0.f);
float Segment(Vec2 p, Vec2 a, Vec2 b, float r);
float Polygon(Vec2 p, std::span<const Vec2> points);
float Star(Vec2 p, Vec2 c, float r_out, float r_in, int points, float angle_deg = 0.f);
inline float Union(float a, float b) { return a < b ? a : b; }
inline float Intersect(float a, float b) { return a > b ? a : b; }
inline float Subtract(float a, float b) { return a > -b ? a : -b; }
}  // namespace sdf

// A vertical gradient from `top` at y0 to `bottom` at y1 (straight alpha).
struct Paint {
  Vec4 top{1.f};
  Vec4 bottom{1.f};
  float y0 = 0.f;
  float y1 = 1.f;
  Paint() = default;
  Paint(Vec4 solid) : top(solid), bottom(solid) {}  // NOLINT: a colour is a paint
  Paint(Vec4 t, Vec4 b, float from = 0.f, float to = 1.f) : top(t), bottom(b), y0(from), y1(to) {}
  Vec4 At(float y) const;
};

class Painter {
 public:
  explicit Painter(int size) : size_(size), px_(size_t(size) * size_t(size), Vec4(0.f)) {}
  int size() const { return size_; }

  // Composites the shape over what is there; `grow` widens it (for outlines under a fill).
  template <class F>
  void Fill(F&& sdf, const Paint& paint, float grow = 0.f);
  // An outline of `width` in `line` colour, then the fill on top.
  template <class F>
  void FillOutlined(F&& sdf, const Paint& paint, Vec4 line, float width) {
    Fill(sdf, Paint(line), width);
    Fill(sdf, paint);
  }
  // Like Fill, with the colour from shade(p) (straight alpha): textured shapes.
  template <class F, class S>
  void FillWith(F&& sdf, S&& shade);
  // Tints every covered pixel toward `color` by the shape's coverage times color.a, keeping
  // alpha: facets and highlights painted inside an existing shape.
  template <class F>
  void Tint(F&& sdf, Vec4 color);

  // Writes premultiplied RGBA into `out` at (x0, y0).
  void Write(Bitmap& out, int x0, int y0) const;

 private:
  float Coverage(float d) const {
    float c = 0.5f - d * float(size_);
    return c < 0.f ? 0.f : (c > 1.f ? 1.f : c);
  }
  Vec2 At(int x, int y) const {
    return Vec2((float(x) + 0.5f) / float(size_), (float(y) + 0.5f) / float(size_));
  }

  template <class F, class V>
  void Visit(F&& sdf, float grow, V&& visit);

  int size_;
  std::vector<Vec4> px_;  // premultiplied
};

template <class F, class V>
void Painter::Visit(F&& sdf, float grow, V&& visit) {
  // Tiles far outside the shape are skipped on one distance sample: distances grow at most
  // one unit per unit, so the centre's distance bounds the whole tile.
  const int tile = 8;
  float reach = float(tile) * 0.7072f / float(size_) + 1.f / float(size_);
  for (int ty = 0; ty < size_; ty += tile) {
    for (int tx = 0; tx < size_; tx += tile) {
      Vec2 centre = Vec2(float(tx + tile / 2), float(ty + tile / 2)) / float(size_);
      if (sdf(centre) - grow > reach) continue;
      for (int y = ty; y < glm::min(ty + tile, size_); y++) {
        for (int x = tx; x < glm::min(tx + tile, size_); x++) {
          Vec2 p = At(x, y);
          float cov = Coverage(sdf(p) - grow);
          if (cov > 0.f) visit(p, cov, px_[size_t(y) * size_t(size_) + size_t(x)]);
        }
      }
    }
  }
}

template <class F>
void Painter::Fill(F&& sdf, const Paint& paint, float grow) {
  Visit(sdf, grow, [&](Vec2 p, float cov, Vec4& dst) {
    Vec4 c = paint.At(p.y);
    float a = c.a * cov;
    dst = Vec4(Vec3(c) * a, a) + dst * (1.f - a);
  });
}

template <class F, class S>
void Painter::FillWith(F&& sdf, S&& shade) {
  Visit(sdf, 0.f, [&](Vec2 p, float cov, Vec4& dst) {
    Vec4 c = shade(p);
    float a = c.a * cov;
    dst = Vec4(Vec3(c) * a, a) + dst * (1.f - a);
  });
}

template <class F>
void Painter::Tint(F&& sdf, Vec4 color) {
  Visit(sdf, 0.f, [&](Vec2, float cov, Vec4& dst) {
    float t = cov * color.a;
    dst = Vec4(glm::mix(Vec3(dst), Vec3(color) * dst.a, t), dst.a);
  });
}
