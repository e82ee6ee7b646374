#include "modes/challenge_records.h"

#include "core/script_manager.h"

void Infinite_manager::Awake() { Script_manager::inf_m = this; }
void GoldBox_manager::Awake() { Script_manager::goldbox_m = this; }
void Monster_manager::Awake() { Script_manager::monster_m = this; }
