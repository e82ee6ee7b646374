// Rebirth: converts the gold earned since the last rebirth into ruby (about its square root),
// resets gold and the gold upgrades and sends the player back to the first mine, after a short
// animation during which play pauses.
#pragma once

#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;

class Rebirth : public Component {
 public:
  static constexpr float kAnimTime = 2.f;

  GameObject* RebirthAnim_obj = nullptr;
  std::vector<Transform*> Img_trans;
  TextLabel* AccumGold_txt = nullptr;
  TextLabel* RebirthRuby_txt = nullptr;

  void Awake();
  void Start();

  void RebirthPanel_Open();
  void RebirthPanel_Close();
  void Rebirth_Start() { Begin(false); }
  void View_AD();
  void AD_Rebirth_Start() { Begin(true); }
  BigNumber Get_RebirthValue() const;
  bool animating() const { return animating_; }

 private:
  void Begin(bool triple);
  void Rebirth_End(bool triple);

  Gamemanager* gamemanager = nullptr;
  bool animating_ = false;
};
