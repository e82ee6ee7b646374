#include "persistence/login.h"

#include "core/script_manager.h"

void Login::Awake() { Registry(*this).login = this; }
