/*
 * Each manager's Awake stores its own pointer in the registry for other code.
 */
#include "modes/challenge_records.h"

#include "core/script_manager.h"

void Infinite_manager::Awake() { Registry(*this).inf_m = this; }
void GoldBox_manager::Awake() { Registry(*this).goldbox_m = this; }
void Monster_manager::Awake() { Registry(*this).monster_m = this; }
