// Console commands of the start screen and the server: waiting for answers, Enter, the cloud
// save and the ranking popup.
#pragma once

#include "platform/console.h"
#include "scene/game_scene.h"

namespace headless {

// Requests in flight, or about to follow one just answered.
bool OnlineBusy(GameScene& game);

void RegisterOnlineCommands(Console& console, GameScene& game);

}  // namespace headless
