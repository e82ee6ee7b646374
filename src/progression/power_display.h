// The HUD's power and currency labels: each redrawn only on frames where its value changed.
#pragma once

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;

class Power : public Component {
 public:
  TextLabel* Power_txt = nullptr;
  BigNumber Cur_Power;

  void Start();
  void Update();

 private:
  Gamemanager* gamemanager = nullptr;
};

class Currency : public Component {
 public:
  TextLabel* Gold_txt = nullptr;
  TextLabel* Ruby_txt = nullptr;
  TextLabel* Dia_txt = nullptr;
  BigNumber Cur_Gold;
  BigNumber Cur_Ruby;
  int Cur_Dia = 0;

  void Start();
  void Update();

 private:
  Gamemanager* gamemanager = nullptr;
};
