#include "modes/goldbox_manager.h"

#include "core/script_manager.h"

void GoldBox_manager::Awake() { Registry(*this).goldbox_m = this; }
