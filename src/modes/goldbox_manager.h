// Gold box mode: a timed run through fields packed with gold boxes of three sizes.
// It owns its ticket counter and its best record, which the save keeps.
#pragma once

#include "platform/object.h"

class Ticket;

class GoldBox_manager : public Component {
 public:
  Ticket* ticket = nullptr;
  void Awake();
};
