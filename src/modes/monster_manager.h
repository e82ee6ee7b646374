// Boss mode: a ladder of boss stages, each a boss and its minion waves against the clock.
// It owns its ticket counter and its best record, which the save keeps.
#pragma once

#include "platform/object.h"

class Ticket;

class Monster_manager : public Component {
 public:
  int Max_Clear_Lv = 0;
  Ticket* ticket = nullptr;
  void Awake();
};
