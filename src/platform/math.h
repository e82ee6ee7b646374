// Vector math for the game: GLM types under short names, and the few rotation helpers the
// components need (headings on the ground plane, Euler angles in degrees).
#pragma once

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Color = glm::vec4;

struct Vec2Int {
  int x = 0;
  int y = 0;
  friend bool operator==(Vec2Int, Vec2Int) = default;
  Vec2Int operator+(Vec2Int o) const { return {x + o.x, y + o.y}; }
  Vec2Int operator-(Vec2Int o) const { return {x - o.x, y - o.y}; }
};

namespace math {

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

// Rotation from Euler angles in degrees, applied z, then x, then y (so a heading stays a heading).
Quat Euler(float x_deg, float y_deg, float z_deg);
inline Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
Vec3 ToEuler(Quat q);  // degrees, each in [0, 360)

// A pure rotation about the vertical axis.
inline Quat Heading(float y_deg) { return Euler(0.f, y_deg, 0.f); }
// Heading in degrees of a direction on the ground plane (0 = +z, 90 = +x).
float HeadingOf(Vec3 dir);
// Rotation whose forward (+z) points along dir, keeping up as close to +y as possible.
Quat LookRotation(Vec3 dir);

// Shortest signed difference from a to b in degrees, in [-180, 180].
float DeltaAngle(float a_deg, float b_deg);
inline float Lerp(float a, float b, float t) {
  t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
  return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
  return a + (b - a) * t;
}

inline Vec3 Forward(Quat q) { return q * Vec3(0, 0, 1); }
inline Vec3 Right(Quat q) { return q * Vec3(1, 0, 0); }
inline Vec3 Up(Quat q) { return q * Vec3(0, 1, 0); }

// A sum held within int's range: a counter at its limit stays there instead of wrapping negative.
inline int SaturateInt(long long v) {
  return int(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace math
