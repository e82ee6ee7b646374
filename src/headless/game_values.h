// The values the console's `get` shows: currencies, levels, the world and what a player sees of
// the interface (gauges, price colours, floating numbers, sounds), each by name.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "platform/console.h"
#include "scene/game_scene.h"

namespace headless {

class GameValues {
 public:
  explicit GameValues(GameScene& game);
  // get NAME, get ore X Z, get names; an error text when the words are wrong.
  std::string Get(Console::Args args, std::ostream& out);

 private:
  // One line after "NAME = ", or several lines: a count, then one indented line per entry.
  using Getter = std::function<std::string()>;
  void AddPlayerValues();
  void AddInterfaceValues();
  void AddCombatDroneValues();
  void AddShotValues();
  void AddDroneCollectionValues();
  void AddRewardValues();
  void AddInfiniteValues();
  void AddGoldBoxValues();
  void AddBossValues();
  void AddOnlineValues();
  std::string SoundsSinceLastCall();
  std::string Names() const;

  GameScene& g_;
  std::map<std::string, Getter, std::less<>> getters_;
  int sounds_seen_ = 0;
};

// The ore standing on the ground at world (x, z), described, or "none".
std::string OreAt(GameScene& game, float x, float z);

}  // namespace headless
