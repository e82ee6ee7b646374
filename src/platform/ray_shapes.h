// The ray tests of the physics queries on their own: where a ray first enters a box or a ball,
// with the surface normal there. Shared with the tests, whose reference casts must measure exactly
// as the queries do.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/physics.h"

namespace ray_shapes {

// Entry distance of a ray into a box, with the face normal; false when it misses. Inline in the
// queries, which call it for every box they meet.
[[gnu::always_inline]] inline bool RayBox(Vec3 o, Vec3 d, const Bounds& b, float max_t,
                                          float& t_out, Vec3& n_out) {
  float t0 = 0.f, t1 = max_t;
  Vec3 normal(0.f);
  for (int a = 0; a < 3; a++) {
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < b.min[a] || o[a] > b.max[a]) return false;
      continue;
    }
    float inv = 1.f / d[a];
    float ta = (b.min[a] - o[a]) * inv, tb = (b.max[a] - o[a]) * inv;
    float sign = -1.f;
    if (ta > tb) {
      std::swap(ta, tb);
      sign = 1.f;
    }
    if (ta > t0) {
      t0 = ta;
      normal = Vec3(0.f);
      normal[a] = sign;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  t_out = t0;
  n_out = t0 > 0.f ? normal : -d;
  return true;
}

inline bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float max_t, float& t_out, Vec3& n_out) {
  Vec3 m = o - c;
  float b = glm::dot(m, d);
  float cc = glm::dot(m, m) - r * r;
  if (cc > 0.f && b > 0.f) return false;
  float disc = b * b - cc;
  if (disc < 0.f) return false;
  float t = std::max(0.f, -b - std::sqrt(disc));
  if (t > max_t) return false;
  t_out = t;
  Vec3 p = o + d * t - c;
  float len = glm::length(p);
  n_out = len > 1e-9f ? p / len : -d;
  return true;
}

}  // namespace ray_shapes
