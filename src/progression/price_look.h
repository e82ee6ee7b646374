// How a price says whether the player can pay it now. A price the player cannot pay turns light
// red, which reads on every button colour, and its buy button fades into the card behind it.
#pragma once

#include "platform/widgets.h"

// Light red: the price is out of reach.
inline const Color kPriceShort{1.f, 0.45f, 0.42f, 1.f};

// `price` in `own_color` on a full-strength `button` when affordable; the button may be null
// where the whole card is the button.
void ShowAffordable(TextLabel* price, Color own_color, Image* button, bool affordable);
