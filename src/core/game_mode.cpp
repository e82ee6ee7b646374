/*
 * Translates modes to names and back through one table, whose order must match the enum's numbers.
 */
#include "core/game_mode.h"

#include <array>

namespace {
constexpr std::array<std::string_view, kGameModeCount> kNames = {"Mine", "Infinite", "GoldBox",
                                                                 "Boss", "Login"};
}

// A number outside the enum gives "?", a text that GameModeFromName does not recognise.
std::string_view GameModeName(GameMode mode) {
  int i = static_cast<int>(mode);
  return i >= 0 && i < kGameModeCount ? kNames[i] : std::string_view("?");
}

std::optional<GameMode> GameModeFromName(std::string_view name) {
  for (int i = 0; i < kGameModeCount; i++) {
    if (kNames[i] == name) return static_cast<GameMode>(i);
  }
  return std::nullopt;
}
