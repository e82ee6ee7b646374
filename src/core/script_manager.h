// The registry of one game's managers. Each manager stores itself here when it is created;
// everything else reaches managers only through these entries, usually caching them at start.
// Each game has its own registry, carried by its scene, so that two games in one process (tests,
// bots on threads, a reloaded page) never touch each other: nothing of a game is process-wide.
#pragma once

#include <filesystem>

#include "platform/scene.h"

class Gamemanager;
class Polling_manager;
class Mine_manager;
class UI_manager;
class Player;
class Weapon_manager;
class Upgrade_manager;
class Drone_manager;
class Infinite_manager;
class GoldBox_manager;
class Monster_manager;
class Inforce_manager;
class Login;
class Reward_manager;
class SFX_manager;
class Shop_manager;
class Rebirth;
class Ticket_manager;
class SaveSystem;
class HttpClient;

class Script_manager : public SceneContext {
 public:
  Gamemanager* gamemanager = nullptr;
  Polling_manager* polling_m = nullptr;
  Mine_manager* mine_m = nullptr;
  UI_manager* ui_m = nullptr;
  Player* player = nullptr;
  Weapon_manager* weapon_m = nullptr;
  Upgrade_manager* upgrade_m = nullptr;
  Drone_manager* drone_m = nullptr;
  Infinite_manager* inf_m = nullptr;
  GoldBox_manager* goldbox_m = nullptr;
  Monster_manager* monster_m = nullptr;
  Inforce_manager* inforce_m = nullptr;
  Login* login = nullptr;
  Reward_manager* reward_m = nullptr;
  SFX_manager* sfx = nullptr;
  Shop_manager* shop_m = nullptr;
  Rebirth* rebirth = nullptr;
  Ticket_manager* ticket_m = nullptr;

  // The gold box packing's list shuffles draw from this, apart from the scene's generator; it is
  // seeded with it (GameScene::Seed), so a fixed seed gives the same packings.
  EngineRandom shuffle_random;

  // Where this game reads its text resources.
  std::filesystem::path asset_dir;
  // This game's save file and its writes; set before the scene is built.
  SaveSystem* saves = nullptr;
  // The game's server; null when none is configured, and the game plays offline.
  HttpClient* http = nullptr;
  // The host shows the start screen and waits there for the player's Enter; otherwise the game
  // enters by itself as soon as Enter is offered.
  bool start_screen = false;
};

// The registry of the game that `c` belongs to.
inline Script_manager& Registry(const Component& c) {
  return static_cast<Script_manager&>(c.scene().context());
}
