// Ticket counters of the challenge modes: regain one ticket per interval of play while below the
// maximum, show the count and a countdown, and refill at once through the refill panel.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/widgets.h"

class Ticket : public Component {
 public:
  int Ticket_now = 0;
  int Ticket_max = 0;  // scene data, as Ticket_cool_max
  float Ticket_cool_max = 0.f;
  float Ticket_cool_now = 0.f;
  TextLabel* Ticket_txt = nullptr;
  TextLabel* Cool_txt = nullptr;

  void Start() { First_reload(Ticket_now); }
  void FixedUpdate();
  void First_reload(int Ticket_num);
  void Ticket_Full();
  void Ticket_Ad_PanelOpen();
  static std::string FloatToTime(float value);
  // The count display: Ticket_now " / " Ticket_max, such as "3 / 5".
  std::string Count_text() const;

 private:
  void Count_reload();
};

class Ticket_manager : public Component {
 public:
  Ticket* ViewTicket = nullptr;
  GameObject* TicketAD_Panel = nullptr;
  // The refill panel's copy of the count of the counter that opened it.
  TextLabel* ViewCount_txt = nullptr;

  void Awake();
  void Ticket_Ad_PanelOpen(Ticket* ticket);
  void Ad_View();
  void Ticket_Ad_Get();
};
