/*
 * Evaluates the shapes and colours the painter draws with. The sdf functions return a distance in
 * picture units, negative inside and positive outside; Painter turns it into pixel coverage and
 * also skips tiles far from the shape by it. Star builds its corners and hands them to Polygon.
 */
#include "app/draw/painter.h"

#include <cmath>

namespace sdf {

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
  // Scaled-circle distance, corrected by the gradient length: close enough for anti-aliasing.
  Vec2 q = (p - c) / radii;
  float k = glm::length(q);
  // At the centre the gradient below would be 0 / 0, so the distance to the nearer side is
  // returned directly.
  if (k < 1e-6f) return -glm::min(radii.x, radii.y);
  Vec2 grad = q / (radii * k);
  return (k - 1.f) / glm::length(grad);
}

float Box(Vec2 p, Vec2 c, Vec2 half, float radius, float angle_deg) {
  Vec2 d = p - c;
  if (angle_deg != 0.f) {
    float a = -angle_deg * math::kDeg2Rad;
    d = Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
  }
  // `half` is the outer half size: it shrinks by radius here and the last term below adds it back,
  // so rounding does not enlarge the box.
  Vec2 q = glm::abs(d) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.f))) + glm::min(glm::max(q.x, q.y), 0.f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  // a and b must differ, as their squared distance is the divisor. Clamping h gives the stroke
  // round ends.
  float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}

float Polygon(Vec2 p, std::span<const Vec2> v) {
  // Exact distance to the edges, signed by the crossing-number rule.
  float d = glm::dot(p - v[0], p - v[0]);
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = glm::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.f : 1.f) * std::sqrt(d);
}

float Star(Vec2 p, Vec2 c, float r_out, float r_in, int points, float angle_deg) {
  Vec2 pts[32];
  // pts holds 32 corners, two per point, hence the limit of 16 points.
  int n = glm::min(points, 16) * 2;
  for (int i = 0; i < n; i++) {
    float a = (angle_deg - 90.f) * math::kDeg2Rad + float(i) * 3.14159265f / float(n / 2);
    float r = (i % 2 == 0) ? r_out : r_in;
    pts[i] = c + Vec2(std::cos(a), std::sin(a)) * r;
  }
  return Polygon(p, std::span<const Vec2>(pts, size_t(n)));
}

}  // namespace sdf

Vec4 Paint::At(float y) const {
  if (y1 == y0) return top;
  return glm::mix(top, bottom, glm::clamp((y - y0) / (y1 - y0), 0.f, 1.f));
}

void Painter::Write(Bitmap& out, int x0, int y0) const {
  for (int y = 0; y < size_; y++) {
    for (int x = 0; x < size_; x++)
      out.Set(x0 + x, y0 + y, px_[size_t(y) * size_t(size_) + size_t(x)]);
  }
}
