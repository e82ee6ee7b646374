// The challenge modes' managers as far as the rest of the game sees them today: each owns its
// ticket counter and its best record, which the save keeps. Their runs are built on top.
#pragma once

#include "platform/object.h"

class Ticket;

class Infinite_manager : public Component {
 public:
  int MaxScore = 0;
  Ticket* ticket = nullptr;
  void Awake();
};

class GoldBox_manager : public Component {
 public:
  Ticket* ticket = nullptr;
  void Awake();
};

class Monster_manager : public Component {
 public:
  int Max_Clear_Lv = 0;
  Ticket* ticket = nullptr;
  void Awake();
};
