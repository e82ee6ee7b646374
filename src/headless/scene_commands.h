// Console commands that work on any scene: buttons by path, the object tree, labels.
#pragma once

#include "platform/console.h"
#include "platform/scene.h"

namespace headless {

void RegisterSceneCommands(Console& console, Scene& scene);

}  // namespace headless
