/*
 * Resets the registry's manager pointers to null; the save system, server, asset path, shuffle
 * generator and start-screen flag keep their values.
 */
#include "core/script_manager.h"

void Script_manager::Clear() {
  gamemanager = nullptr;
  polling_m = nullptr;
  mine_m = nullptr;
  ui_m = nullptr;
  player = nullptr;
  weapon_m = nullptr;
  upgrade_m = nullptr;
  drone_m = nullptr;
  inf_m = nullptr;
  goldbox_m = nullptr;
  monster_m = nullptr;
  inforce_m = nullptr;
  login = nullptr;
  reward_m = nullptr;
  sfx = nullptr;
  shop_m = nullptr;
  rebirth = nullptr;
  ticket_m = nullptr;
}
