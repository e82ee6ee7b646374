/*
 * Numbers the game's modes; the values also index the name table and Map_objs.
 */
#pragma once

#include <optional>
#include <string_view>

enum class GameMode : int { Mine = 0, Infinite = 1, GoldBox = 2, Boss = 3, Login = 4 };

inline constexpr int kGameModeCount = 5;

std::string_view GameModeName(GameMode mode);
std::optional<GameMode> GameModeFromName(std::string_view name);
