#include "modes/infinite_manager.h"

#include "core/script_manager.h"

void Infinite_manager::Awake() { Registry(*this).inf_m = this; }
