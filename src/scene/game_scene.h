// Builds the one game scene from the content: every manager, the world roots, the chunk and
// object pools, the player with its camera, and the interface of every mode. The only place that
// creates objects and wires fields.
#pragma once

#include <memory>

#include "platform/scene.h"
#include "scene/content.h"

class Gamemanager;
class Polling_manager;
class UI_manager;
class SFX_manager;
class Mine_manager;
class Player;
class Upgrade_manager;
class Weapon_manager;
class Inforce_manager;
class Reward_manager;
class Drone_manager;
class Rebirth;
class VirtualJoystick;

struct GameScene {
  Scene scene;
  Content content;
  Gamemanager* gamemanager = nullptr;
  Polling_manager* polling = nullptr;
  UI_manager* ui = nullptr;
  SFX_manager* sfx = nullptr;
  Mine_manager* mine = nullptr;
  Player* player = nullptr;
  Upgrade_manager* upgrade = nullptr;
  Weapon_manager* weapon = nullptr;
  Inforce_manager* inforce = nullptr;
  Reward_manager* reward = nullptr;
  Drone_manager* drone = nullptr;
  Rebirth* rebirth = nullptr;
  VirtualJoystick* left_stick = nullptr;
  VirtualJoystick* right_stick = nullptr;
};

// The scene is built and its creation hooks have run; the first frame starts the game.
std::unique_ptr<GameScene> BuildGameScene(const Content& content);
