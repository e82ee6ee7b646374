/*
 * Runs an ore block from fill to breakage, with the collection tiles and mine cards around it.
 * Init prepares a pooled block, Wear lowers its health and reports when it is spent, and Die pays
 * the gold and raises the shared Ore_Accum count. Ore_Sample shows that count and claims its
 * bonus, while Mine_Card shows whether a mine is open or current. Tiles and cards need
 * First_reload before they are touched, as it sets their mine_m.
 */
#include "world/ore.h"

#include <algorithm>
#include <string>

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

// --- Ore -------------------------------------------------------------------------------------

void OreBody::SetHeight(float h) {
  if (h == height_) return;
  height_ = h;
  Ore_trans->SetLocalScale(Vec3(1.f, h, 1.f));
  // At h = 0.5 the centre drops by 0.25, so the bottom of a unit-high block stays at -0.5.
  Ore_trans->SetLocalPosition(Vec3(0.f, (h - 1.f) * 0.5f, 0.f));  // the base stays put
}

void OreBody::Init(int num, const BigNumber& Health, const BigNumber& Golds) {
  Ore_num = num;
  Health_max = Health;
  Health_now = Health;
  SetHeight(kFullHeight);
  Gold = Golds;
  if (mesh) mesh->baseMapST = AtlasST(num);
  // Blocks are reused, and both Die and an emptied starting chunk leave them inactive.
  gameObject()->SetActive(true);
  is_Die = false;
}

bool OreBody::Wear(const BigNumber& dmg) {
  Health_now -= dmg;
  // Spent health clamps to 0 whatever the ratio: the late game breaks most ores at one hit.
  float f = Health_now.Sign() <= 0 ? 0.f : (Health_now / Health_max).ToFloat();
  f = std::clamp(f, 0.f, 1.f);
  // With 150 of 200 health left f is 0.75, three quarters of the way from kEmptyHeight to
  // kFullHeight.
  SetHeight(kEmptyHeight + (kFullHeight - kEmptyHeight) * f);
  return Health_now.Sign() <= 0;
}

void Ore::Die() {
  Script_manager& game = Registry(*this);
  // Wear returns true again for a block already spent, so a repeated call must not pay and count
  // twice.
  if (is_Die) return;
  Vec3 pos = transform().position();
  game.gamemanager->Get_Gold(Gold, pos);
  game.polling_m->Object_Spawn_Pos(Objects_Type::Dust_FX, pos);
  int& count = game.mine_m->Ore_Accum[size_t(Ore_num)];
  // Widened before the addition, so a count at the int limit does not overflow in the sum.
  count = math::SaturateInt((long long)count + 1);
  is_Die = true;
  gameObject()->SetActive(false);
}

// --- Ore_Sample --------------------------------------------------------------------------------

void Ore_Sample::First_reload(int n) {
  mine_m = Registry(*this).mine_m;
  Ore_num = n;
  if (OreNum_txt) OreNum_txt->SetText(std::to_string(n));
  if (ore_img) ore_img->sprite = mine_m->Ore_sprites[size_t(n)];
}

void Ore_Sample::Value_Reload(int Accum, bool Is_RewardGet) {
  // At the goal one of the two reward objects replaces the slider; below it, 250 ores fill a
  // quarter.
  if (Accum >= Mine_manager::kCollectionGoal) {
    Slider_obj->SetActive(false);
    RewardGet_obj->SetActive(Is_RewardGet);
    Reward_obj->SetActive(!Is_RewardGet);
    return;
  }
  if (Accum_txt) Accum_txt->SetText(std::to_string(Accum));
  if (Fill) Fill->SetFill(float(Accum) / float(Mine_manager::kCollectionGoal));
  Slider_obj->SetActive(true);
  RewardGet_obj->SetActive(false);
  Reward_obj->SetActive(false);
}

void Ore_Sample::Touch() {
  // Mirrors the guard in Bonus_Get, here to choose between claiming and the detail panel.
  bool claimable = mine_m->Ore_Accum[size_t(Ore_num)] >= Mine_manager::kCollectionGoal &&
                   !mine_m->OreAccumBonus_Get[size_t(Ore_num)];
  if (!claimable) {
    mine_m->SamplePanel_reload(Ore_num);
    Registry(*this).sfx->Play(SFX_type::Button);
  } else {
    mine_m->Bonus_Get(Ore_num);
    Registry(*this).sfx->Play(SFX_type::Bonus);
  }
}

// --- Mine_Card ---------------------------------------------------------------------------------

void Mine_Card::First_reload(int MineNum) {
  mine_m = Registry(*this).mine_m;
  num = MineNum;
  if (Name_txt) Name_txt->SetText(mine_m->Mine_name[size_t(num)]);
  if (Power_txt)
    Power_txt->SetText(Gamemanager::BigNumber_change(mine_m->Mine_Balance[size_t(num)]));
  for (Image* img : Ore_img) img->sprite = mine_m->Ore_sprites[size_t(3 * num + 4)];
}

void Mine_Card::Value_reload() {
  bool open = mine_m->Is_EnterAble(num);
  Locked_obj->SetActive(!open);
  Unlocked_obj->SetActive(open);
  // Independent of the lock state: the current mine shows as entered either way.
  bool current = num == mine_m->Stage_num;
  Enter_obj->SetActive(!current);
  Entered_obj->SetActive(current);
}

void Mine_Card::Mine_Enter() { mine_m->Game_Enter(num); }
