// The drone grades' colours, shared by the scene (turrets, shots, impacts, beams) and the
// client's hull textures so that a grade reads the same everywhere.
#pragma once

#include "drones/drone_kinds.h"
#include "platform/math.h"

namespace drone_looks {

// Grades read as common, uncommon, rare, epic and legendary.
inline Color GradeColor(int grade) {
  constexpr Color kColors[drone_kinds::kGradeCount] = {
      {0.78f, 0.8f, 0.84f, 1.f}, {0.36f, 0.86f, 0.42f, 1.f}, {0.3f, 0.58f, 1.f, 1.f},
      {0.74f, 0.38f, 1.f, 1.f},  {1.f, 0.68f, 0.16f, 1.f},
  };
  constexpr int kLast = drone_kinds::kGradeCount - 1;
  return kColors[grade < 0 ? 0 : (grade > kLast ? kLast : grade)];
}

}  // namespace drone_looks
