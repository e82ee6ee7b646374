#include "persistence/login.h"

#include "core/script_manager.h"

void Login::Awake() { Script_manager::login = this; }
