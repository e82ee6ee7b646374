// The registry of the scene's managers. Each manager stores itself here when it is created;
// everything else reaches managers only through these entries, usually caching them at start.
#pragma once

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

struct Script_manager {
  static inline Gamemanager* gamemanager = nullptr;
  static inline Polling_manager* polling_m = nullptr;
  static inline Mine_manager* mine_m = nullptr;
  static inline UI_manager* ui_m = nullptr;
  static inline Player* player = nullptr;
  static inline Weapon_manager* weapon_m = nullptr;
  static inline Upgrade_manager* upgrade_m = nullptr;
  static inline Drone_manager* drone_m = nullptr;
  static inline Infinite_manager* inf_m = nullptr;
  static inline GoldBox_manager* goldbox_m = nullptr;
  static inline Monster_manager* monster_m = nullptr;
  static inline Inforce_manager* inforce_m = nullptr;
  static inline Login* login = nullptr;
  static inline Reward_manager* reward_m = nullptr;
  static inline SFX_manager* sfx = nullptr;
  static inline Shop_manager* shop_m = nullptr;
  static inline Rebirth* rebirth = nullptr;
  static inline Ticket_manager* ticket_m = nullptr;

  // Forgets every entry; the scene builder calls it before creating a new scene.
  static void Clear();
};
