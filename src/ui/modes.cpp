/*
 * Looks modes up in kModes, by number or by exact name, with a fallback for unknown ones.
 */
#include "ui/modes.h"

std::string_view GameModeName(GameMode mode) {
  const int i = int(mode);
  return i >= 0 && i < kGameModeCount ? kModes[i].name : std::string_view("?");
}

std::optional<GameMode> GameModeFromName(std::string_view name) {
  for (const ModeKind& kind : kModes) {
    if (kind.name == name) return kind.mode;
  }
  return std::nullopt;
}
