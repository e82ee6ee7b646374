/*
 * Recognises hull names and paints the hull texture pixel by pixel, each layer darkening or
 * covering the colour left by those before it, so their order matters.
 */
#include "app/draw/drone_art.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/draw/art_noise.h"
#include "scene/drone_looks.h"

bool IsDroneHullName(std::string_view name, int& grade) {
  constexpr std::string_view kPrefix = "drone_hull:";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  std::string_view digits = name.substr(kPrefix.size());
  // The number must reach the end of the name: "drone_hull:2x" stops at the x and is refused. A
  // number past the last grade is refused too, but has already been written to grade.
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), grade);
  return ec == std::errc() && ptr == digits.data() + digits.size() && grade >= 0 &&
         grade < drone_kinds::kGradeCount;
}

Bitmap MakeDroneHullTexture(int grade, int size) {
  Bitmap out(size, size);
  const Vec3 band = Vec3(drone_looks::GradeColor(grade));
  const float s = float(size);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      Vec2 uv = (Vec2(float(x), float(y)) + 0.5f) / s;
      // Brushed metal: fine streaks along x.
      float brush = art::ValueNoise(Vec2(uv.x * 4.f, uv.y * 48.f), 17U, 0);
      Vec3 c = Vec3(0.74f, 0.76f, 0.8f) * (0.88f + 0.16f * brush);
      // Two by two plates with dark seams.
      Vec2 cell = glm::fract(uv * 2.f);
      // Distance to the nearest plate edge in pixels, a plate being half the texture wide: at size
      // 64 the outermost pixel centre is 0.5 away and keeps about two thirds of its brightness.
      float seam = std::min({cell.x, cell.y, 1.f - cell.x, 1.f - cell.y}) * s * 0.5f;
      c *= 0.55f + 0.45f * glm::smoothstep(0.f, 1.5f, seam);
      // Rivets near each plate's corners.
      Vec2 corner = glm::abs(cell - 0.5f);
      if (glm::length(corner - Vec2(0.38f)) < 0.045f) c *= 0.6f;
      // The grade band across the middle of every plate.
      float v = std::abs(cell.y - 0.5f);
      if (v < 0.12f) c = glm::mix(c, band, 0.85f);
      if (grade >= 3) {  // chevrons over the band
        // Adding the distance from the middle bends the four stripes per plate into a V.
        float chevron = glm::fract((cell.x + std::abs(cell.y - 0.5f)) * 4.f);
        if (v < 0.12f && chevron < 0.35f) c = glm::mix(c, Vec3(1.f), 0.35f);
      }
      if (grade >= 4 && v > 0.14f && v < 0.18f) c = Vec3(1.f, 0.82f, 0.35f);  // gold trim
      out.Set(x, y, Vec4(c, 1.f));
    }
  }
  return out;
}
