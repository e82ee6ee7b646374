// Builds the one game scene from the content: every manager, the world roots, the chunk and
// object pools, the player with its camera, and the interface of every mode. The only place that
// creates objects and wires fields.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/script_manager.h"
#include "persistence/save_system.h"
#include "platform/http.h"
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
class Shop_manager;
class Rebirth;
class VirtualJoystick;
class GoldBox_manager;

// One game: its registry, its save system, the scene built from the content, and the managers
// the hosts (the window, the headless runner, the tests, the bots) reach directly.
struct GameScene {
  // Declared before the scene, which refers to them to its end.
  Script_manager registry;
  std::unique_ptr<SaveSystem> saves;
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
  Shop_manager* shop = nullptr;
  Rebirth* rebirth = nullptr;
  GoldBox_manager* goldbox = nullptr;
  VirtualJoystick* left_stick = nullptr;
  VirtualJoystick* right_stick = nullptr;
  // The game's server, or null (offline). After the scene, so it goes first: no answer can
  // arrive for a component that is already gone.
  std::unique_ptr<HttpClient> http;
  // Wait on the start screen for the player's Enter (the window); otherwise enter by itself as
  // soon as Enter is offered (the headless runner, the tests).
  bool start_screen = false;

  // One frame of play of `dt` seconds: every host steps the game this way.
  void Step(float dt);
  // Fixes every generator of the game from one seed: the scene's and the packing shuffle's.
  void Seed(uint64_t seed);
  // Captures the game now and writes it; false, with the reason, when the write failed.
  bool Save(std::string* error = nullptr);
};

// The scene is built and its creation hooks have run; the first frame starts the game. It saves
// through `saves` and reads its text resources from `asset_dir`.
std::unique_ptr<GameScene> BuildGameScene(const Content& content, std::unique_ptr<SaveSystem> saves,
                                          std::filesystem::path asset_dir);
