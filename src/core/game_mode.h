// The game's modes. What each one shows and plays is its row in ui/modes.h.
#pragma once

enum class GameMode : int { Mine = 0, Infinite = 1, GoldBox = 2, Boss = 3, Login = 4 };
