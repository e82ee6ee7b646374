/*
 * Launch arms a pooled body: it picks the skin, stores the damage values, sets it flying and
 * starts an expiry timer. The first contact then leads through OnTriggerEnter to Explode, which
 * deals the area damage, places the pooled effect and switches the body off until the next Launch.
 */
#include "combat/bullet.h"

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "ui/sfx_manager.h"

namespace {
// Hiding the old skin before showing the new one leaves it visible when both are the same. An
// index out of range shows nothing.
void ShowSkin(std::vector<GameObject*>& skins, int& current, int next) {
  if (current >= 0 && current < int(skins.size())) skins[current]->SetActive(false);
  current = next;
  if (next >= 0 && next < int(skins.size())) skins[next]->SetActive(true);
}
}  // namespace

void Shot::Launch(int Num, Vec3 Pos, Vec3 direction, Vec3 velocity, const BigNumber& Dmg,
                  float Boom, const std::string& Dmg_str, bool Cri) {
  ShowSkin(Skin_objs, Weapon_num, Num);
  Boom_Range = Boom;
  transform().SetPosition(Pos);
  transform().SetRotation(math::LookRotation(direction));
  rb->velocity = velocity;
  Damage = Dmg;
  Damage_str = Dmg_str;
  // Clears the mark left by the last explosion, without which a reused shot would ignore its
  // contacts.
  is_Destroy = false;
  is_Cri = Cri;
  gameObject()->SetActive(true);
  // A shot relaunched while still in flight must not be ended by its earlier flight's expiry.
  CancelRoutine(expiry_);
  // At Speed 20 the 10 units take 0.5 s.
  expiry_ = Invoke(kRange / Speed, [this] { gameObject()->SetActive(false); });
}

void Shot::Explode(Objects_Type fx_kind, SFX_type sound) {
  // Further contacts of the same flight do no second damage.
  if (is_Destroy) return;
  Script_manager& game = Registry(*this);
  Vec3 pos = transform().position();
  const float radius = Radius(Boom_Range);
  int count = scene().physics().OverlapSphere(pos, radius, hitColliders, Boom_layer);
  blast_ = {scene().time().time, pos, radius, count};
  game.gamemanager->Damage_Collider_list(hitColliders, count, Damage, Damage_str, is_Cri);
  // With nothing from the pool the blast has no picture, but its damage is already dealt.
  if (GameObject* fx = game.polling_m->Object_Polling(fx_kind)) {
    if (auto* effect = fx->GetComponent<Bullet_FX>()) effect->Init(pos, Weapon_num);
  }
  is_Destroy = true;
  game.sfx->Play(sound);
  gameObject()->SetActive(false);
}

void Bullet::Init(int Num, Vec3 Pos, Vec3 direction, const BigNumber& Dmg, float Boom,
                  const std::string& Dmg_str, bool Cri) {
  // Flat: never climbing or sinking.
  Launch(Num, Pos, direction, Vec3(direction.x * Speed, 0.f, direction.z * Speed), Dmg, Boom,
         Dmg_str, Cri);
}

void Bullet::OnTriggerEnter(Collider&) { Explode(Objects_Type::Bullet_FX, SFX_type::Gun_Fx); }

void Bullet_FX::Init(Vec3 Pos, int num) {
  ShowSkin(Skin_objs, Skin_num, num);
  transform().SetPosition(Pos);
  gameObject()->SetActive(true);
}
