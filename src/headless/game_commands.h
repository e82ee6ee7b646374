// Console commands that know the game: time, currencies, values, sticks, the save record.
#pragma once

#include "platform/console.h"
#include "scene/game_scene.h"

namespace headless {

inline constexpr float kFrameRate = 60.f;

// Plays `seconds` of game time in frames of 1/60 s (the fixed steps follow from the loop), then
// writes the last autosave still waiting, so that a script sees the file of its last moment.
// Stops early when the game or the system asks to quit.
void RunSeconds(GameScene& game, double seconds);

void RegisterGameCommands(Console& console, GameScene& game);

}  // namespace headless
