// Console commands for the number rules on their own: an amount's display text, its floating-
// number folding, the leaderboard score and back, and the countdown text.
#pragma once

#include "platform/console.h"

namespace headless {
void RegisterNumberCommands(Console& console);
}
