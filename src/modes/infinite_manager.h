// Infinite mode: a timed run down an endless corridor of ore columns, scored by the ores broken.
// It owns its ticket counter and its best record, which the save keeps.
#pragma once

#include "platform/object.h"

class Ticket;

class Infinite_manager : public Component {
 public:
  int MaxScore = 0;
  Ticket* ticket = nullptr;
  void Awake();
};
