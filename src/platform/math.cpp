/*
 * Converts between quaternions, degrees and directions; Euler() sets the axis order that ToEuler()
 * undoes and LookRotation() builds on.
 */
#include "platform/math.h"

#include <cmath>

namespace math {

Quat Euler(float x_deg, float y_deg, float z_deg) {
  Quat qx = glm::angleAxis(x_deg * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y_deg * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z_deg * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  return r < 0.f ? r + 360.f : r;
}

Vec3 ToEuler(Quat q) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Mat4 m = glm::mat4_cast(q);
  float sx = -m[2][1];
  sx = sx > 1.f ? 1.f : (sx < -1.f ? -1.f : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 or -90 degrees, y and z turn about the same axis, so y takes the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

float HeadingOf(Vec3 dir) { return std::atan2(dir.x, dir.z) * kRad2Deg; }

Quat LookRotation(Vec3 dir) {
  float len = glm::length(dir);
  if (len < 1e-12f) return Quat(1, 0, 0, 0);
  dir /= len;
  // A positive turn about x tips +z downward, so straight up needs a pitch of -90.
  float pitch = -std::asin(dir.y > 1.f ? 1.f : (dir.y < -1.f ? -1.f : dir.y)) * kRad2Deg;
  float yaw = (std::fabs(dir.x) + std::fabs(dir.z) > 1e-9f) ? HeadingOf(dir) : 0.f;
  return Euler(pitch, yaw, 0.f);
}

float DeltaAngle(float a_deg, float b_deg) {
  // fmod keeps the sign of the difference: from 350 to 10 it gives -340, which becomes 20 below.
  float d = std::fmod(b_deg - a_deg, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

}  // namespace math
