#include "progression/price_look.h"

namespace {
// A faded button lets the dark card show through: plainly not ready, the price still legible.
constexpr float kFadedButtonAlpha = 0.35f;
}  // namespace

void ShowAffordable(TextLabel* price, Color own_color, Image* button, bool affordable) {
  if (price) price->color = affordable ? own_color : kPriceShort;
  if (button) button->color.a = affordable ? 1.f : kFadedButtonAlpha;
}
