// Console commands that work on any scene: advancing time, buttons by path, the object tree.
#pragma once

#include "platform/console.h"
#include "platform/scene.h"

namespace headless {

inline constexpr float kFrameRate = 60.f;

// Advances game time by `seconds` in frames of 1/60 s (the fixed steps follow from the loop).
void RunSeconds(Scene& scene, double seconds);

void RegisterSceneCommands(Console& console, Scene& scene);

}  // namespace headless
