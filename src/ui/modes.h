// The game's modes, one table row each: the name of its screen and its world root (and the
// console's word for it), its popups, whether it has a world of its own and which music a change
// to it plays. The scene builder makes each mode's screen, popups and world root from its row, so
// a new mode is its own files, its row here and its scene builder.
#pragma once

#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "core/game_mode.h"
#include "ui/popups.h"

struct ModeKind {
  GameMode mode;
  const char* name;
  std::span<const popup::Kind> popups;
  bool world;     // a world root shown while the mode is current
  bool main_bgm;  // a change to it plays Main_BGM; Contents_BGM otherwise
};

inline constexpr ModeKind kModes[] = {
    {GameMode::Mine, "Mine", popup::kMine, true, true},
    {GameMode::Infinite, "Infinite", popup::kInfinite, true, false},
    {GameMode::GoldBox, "GoldBox", popup::kGoldBox, true, false},
    {GameMode::Boss, "Boss", popup::kBoss, true, false},
    // The start screen: its own Login_BGM plays from the start, before any mode change.
    {GameMode::Login, "Login", {}, false, false},
};
inline constexpr int kGameModeCount = int(std::size(kModes));

static_assert(kGameModeCount == 5, "Mine, Infinite, GoldBox, Boss and Login");
static_assert([] {
  bool worlds = true;  // the world roots are indexed by mode number: theirs come first
  for (int i = 0; i < kGameModeCount; i++) {
    if (int(kModes[i].mode) != i || (kModes[i].world && !worlds)) return false;
    worlds = kModes[i].world;
  }
  return true;
}());

// The row of `mode`; the start screen's for a number outside the table.
constexpr const ModeKind& ModeOf(GameMode mode) {
  const int i = int(mode);
  return kModes[i >= 0 && i < kGameModeCount ? i : int(GameMode::Login)];
}

std::string_view GameModeName(GameMode mode);
std::optional<GameMode> GameModeFromName(std::string_view name);
