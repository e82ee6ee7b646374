// A challenge mode's ticket counter on screen: the count "n / m", the countdown to the next
// ticket, and the "+" button that opens the refill panel.
#include "modes/ticket.h"
#include "scene/builder.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

// Lays out a ticket counter as a dark pill whose inner sizes are fractions of the box height, and
// wires its two texts and the refill button to the given ticket.
GameObject& BuildTicketCounter(Builder& b, GameObject& parent, Ticket& ticket, const Box& box) {
  GameObject& o = Panel(b.s, parent, "Ticket", box, Color(0.f, 0.f, 0.f, 0.55f), box.size.y * 0.5f);
  o.GetComponent<Image>()->raycastTarget = false;
  const float h = box.size.y;
  Icon(b.s, o, "Icon", Box{Vec2(0.f, 0.5f), Vec2(h * 0.5f, 0.f), Vec2(h * 0.7f)}, "ticket");
  // The width taken off is 0.95 h for the icon on the left and as much for the button on the
  // right: a box 300 by 80 leaves 148 for the text.
  ticket.Ticket_txt = &Label(b.s, o, "Count",
                             Box{Vec2(0.f, 0.5f), Vec2(h * 0.95f, h * 0.16f),
                                 Vec2(box.size.x - h * 1.9f, h * 0.55f), Vec2(0.f, 0.5f)},
                             "", h * 0.42f, palette::kText, TextAlign::Left);
  ticket.Ticket_txt->bold = true;
  ticket.Cool_txt = &Label(b.s, o, "Cool",
                           Box{Vec2(0.f, 0.5f), Vec2(h * 0.95f, -h * 0.24f),
                               Vec2(box.size.x - h * 1.9f, h * 0.4f), Vec2(0.f, 0.5f)},
                           "", h * 0.34f, palette::kTextDim, TextAlign::Left);
  // The click handler keeps this pointer, so the ticket must live as long as the button.
  Ticket* t = &ticket;
  Button& refill =
      MakeButton(b.s, o, "Refill", Box{Vec2(1.f, 0.5f), Vec2(-h * 0.5f, 0.f), Vec2(h * 0.8f)},
                 palette::kButtonGreen, "+", h * 0.6f, [t] { t->Ticket_Ad_PanelOpen(); });
  refill.gameObject()->AddComponent<SFX_BtnScript>();
  return o;
}

}  // namespace scene_build
