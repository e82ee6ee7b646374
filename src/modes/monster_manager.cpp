#include "modes/monster_manager.h"

#include "core/script_manager.h"

void Monster_manager::Awake() { Registry(*this).monster_m = this; }
