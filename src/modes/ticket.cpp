/*
 * Counts a mode's tickets and the time to the next one. Each Ticket refills itself in FixedUpdate,
 * one at a time. For a full refill it hands itself to Ticket_manager, which keeps it in ViewTicket
 * until Ticket_Ad_Get fills it.
 */
#include "modes/ticket.h"

#include "core/number_format.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "rewards/reward_manager.h"
#include "ui/ui_manager.h"

std::string Ticket::Count_text() const {
  return std::to_string(Ticket_now) + " / " + std::to_string(Ticket_max);
}

void Ticket::Count_reload() {
  if (Ticket_txt) Ticket_txt->SetText(Count_text());
}

void Ticket::First_reload(int Ticket_num) {
  Ticket_now = Ticket_num;
  Count_reload();
}

void Ticket::FixedUpdate() {
  // Time spent at the maximum is not saved up towards the next ticket.
  if (Ticket_now >= Ticket_max) return;
  Ticket_cool_now += scene().time().fixedDeltaTime;
  if (Ticket_cool_max <= Ticket_cool_now) {
    Ticket_cool_now = 0.f;  // excess time is dropped
    Ticket_now++;
    Count_reload();
  }
  if (Cool_txt) Cool_txt->SetText(FloatToTime(Ticket_cool_max - Ticket_cool_now));
}

void Ticket::Ticket_Full() {
  Ticket_now = Ticket_max;
  Ticket_cool_now = 0.f;
  Count_reload();
  // FixedUpdate leaves the countdown alone at the maximum, so it is blanked here.
  if (Cool_txt) Cool_txt->SetText("");
}

void Ticket::Ticket_Ad_PanelOpen() { Registry(*this).ticket_m->Ticket_Ad_PanelOpen(this); }

// The leading :: picks the free function; without it this one would call itself without end.
std::string Ticket::FloatToTime(float value) { return ::FloatToTime(value); }

void Ticket_manager::Awake() { Registry(*this).ticket_m = this; }

void Ticket_manager::Ticket_Ad_PanelOpen(Ticket* ticket) {
  ViewTicket = ticket;
  if (ViewCount_txt && ticket) ViewCount_txt->SetText(ticket->Count_text());
  if (TicketAD_Panel) TicketAD_Panel->SetActive(true);
}

void Ticket_manager::Ad_View() { Registry(*this).reward_m->ShowRewardAd(AD_Type::Ticket); }

void Ticket_manager::Ticket_Ad_Get() {
  if (ViewTicket) ViewTicket->Ticket_Full();
  if (TicketAD_Panel) TicketAD_Panel->SetActive(false);
  Registry(*this).ui_m->Alert("티켓이 모두 충전되었습니다.");
}
