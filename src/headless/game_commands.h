// Console commands that know the game: currencies, values, sticks, the save record.
#pragma once

#include "platform/console.h"
#include "scene/game_scene.h"

namespace headless {
void RegisterGameCommands(Console& console, GameScene& game);
}
