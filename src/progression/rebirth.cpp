#include "progression/rebirth.h"

#include <cmath>
#include <cstdio>

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "progression/upgrade_manager.h"
#include "rewards/reward_manager.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

void Rebirth::Awake() { Registry(*this).rebirth = this; }
void Rebirth::Start() { gamemanager = Registry(*this).gamemanager; }

BigNumber Rebirth::Get_RebirthValue() const {
  const BigNumber& accum = Registry(*this).gamemanager->Accum_Gold;
  int64_t e = accum.Exponent();
  // The mantissa passes through a single-precision float, as the payout was balanced with it.
  std::optional<BigNumber> mantissa = BigNumber::FromParts(accum.MantissaText(), 0);
  float m = mantissa ? mantissa->ToFloat() : 0.f;
  bool even = e % 2 == 0;
  float s = std::sqrt(even ? m : m * 10.f);
  int64_t k = even ? e / 2 : (e - 1) / 2;
  if (!(s > 0.f)) return BigNumber(0);  // zero, negative or not a number
  if (!std::isfinite(s)) s = 3.4e38f;
  char digits[64];
  std::snprintf(digits, sizeof(digits), "%.0f", std::trunc(double(s)));
  BigNumber v = BigNumber::FromParts(digits, int32_t(k)).value_or(BigNumber(0));
  v.DiscardDecimal();
  return v;
}

void Rebirth::RebirthPanel_Open() {
  const Gamemanager& gm = *Registry(*this).gamemanager;
  if (AccumGold_txt)
    AccumGold_txt->SetText("<sprite=0>" + Gamemanager::BigNumber_change(gm.Accum_Gold));
  if (RebirthRuby_txt)
    RebirthRuby_txt->SetText("<sprite=2>" + Gamemanager::BigNumber_change(Get_RebirthValue()));
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Rebirth);
}

void Rebirth::RebirthPanel_Close() {
  Registry(*this).ui_m->ClosePopup(GameMode::Mine, popup::Rebirth);
}

void Rebirth::View_AD() { Registry(*this).reward_m->ShowRewardAd(AD_Type::Rebirth); }

void Rebirth::Begin(bool triple) {
  // One rebirth at a time: a second press during the animation would pay out twice.
  if (animating_) return;
  animating_ = true;
  if (RebirthAnim_obj) RebirthAnim_obj->SetActive(true);
  Registry(*this).gamemanager->is_gaming = false;
  for (Transform* img : Img_trans) {
    img->SetLocalScale(Vec3(0.f));
    // Re-enabling restarts its scale-in.
    img->gameObject()->SetActive(false);
    img->gameObject()->SetActive(true);
  }
  Invoke(kAnimTime, [this, triple] {
    Rebirth_End(triple);
    if (RebirthAnim_obj) RebirthAnim_obj->SetActive(false);
    animating_ = false;
  });
  Registry(*this).sfx->Play(SFX_type::Rebirth);
}

void Rebirth::Rebirth_End(bool triple) {
  Script_manager& game = Registry(*this);
  Gamemanager& gm = *game.gamemanager;
  BigNumber payout = Get_RebirthValue();
  // One more digit first, so the triple pays exactly three times the payout the popup shows
  // (at the payout's own precision 4 x 3 would truncate to 10).
  if (triple) payout = payout.ToPrecision(payout.Precision() + 1) * BigNumber(3);
  gm.Get_Ruby(payout);
  game.upgrade_m->Reset_All();
  game.mine_m->Game_Enter(0);
  game.ui_m->Popup_Close();
  gm.Accum_Gold = BigNumber(0);
  gm.Gold = BigNumber(0);
}
