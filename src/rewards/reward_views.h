// Views of the rewards. Offer_Pulse: how the bonus offer calls for attention on the Mine screen:
// while it shows, its claim button breathes and the glow behind it swells and fades, so an
// unclaimed offer is hard to miss. Triple_Bonus: the 3x reward of a run's end panel, which
// answers the press with what it actually paid.
#pragma once

#include "platform/big_number.h"
#include "platform/object.h"

class Image;
class TextLabel;

class Offer_Pulse : public Component {
 public:
  Transform* Button_trans = nullptr;
  Image* Glow_img = nullptr;
  float Period = 1.1f;    // seconds per beat
  float Grow = 0.08f;     // the button's extra size at the top of a beat
  float Glow_min = 0.5f;  // the glow's opacity between beats
  float Glow_max = 1.f;   // and at their top
  float time = 0.f;

  void OnEnable();
  void Update();

 private:
  void Pose(float beat);  // beat 0 at rest, 1 at the top
};

// The 3x reward of an end panel: the offer until the reward is granted, then in its place the
// gold and dia it actually paid (a sum far below the player's total keeps fewer digits, so the
// gold paid may be less than three times the run's), and an alert that says the same.
class Triple_Bonus : public Component {
 public:
  GameObject* Offer_obj = nullptr;  // the offer: its button and the amounts it would pay
  GameObject* Paid_obj = nullptr;   // shown in its place once paid
  TextLabel* PaidGold_txt = nullptr;
  TextLabel* PaidDia_txt = nullptr;  // null where the run pays no dia

  // A run has ended: the offer stands.
  void Offer();
  // The reward was granted: `gold` and `dia` are what the player's totals gained.
  void Paid(const BigNumber& gold, int dia);
};
