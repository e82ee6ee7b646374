// How the bonus offer calls for attention on the Mine screen: while it shows, its claim button
// breathes and the glow behind it swells and fades, so an unclaimed offer is hard to miss.
#pragma once

#include "platform/object.h"

class Image;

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
