#include "core/gamemanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/player.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "drones/drone_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_grid.h"
#include "modes/monster_manager.h"
#include "persistence/save_system.h"
#include "platform/scene.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "rewards/reward_manager.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/ore.h"

void Gamemanager::Awake() {
  Script_manager& game = Registry(*this);
  game.gamemanager = this;
  if (game.saves) game.saves->on_result = [this](bool ok) { Report_Save(ok); };
}

void Gamemanager::Start() {
  Script_manager& game = Registry(*this);
  ui_m = game.ui_m;
  inforce_m = game.inforce_m;
  reward_m = game.reward_m;
  upgrade_m = game.upgrade_m;
}

// --- currencies --------------------------------------------------------------------------------

void Gamemanager::Credit(const BigNumber& amount) {
  // The three totals grow together; Lose_Gold lowers Gold alone, so spending does not reduce the
  // accumulated amounts.
  Gold += amount;
  Accum_Gold += amount;
  ALL_Accum_Gold += amount;
}

void Gamemanager::Get_Gold(const BigNumber& amount, Vec3 position) {
  const GoldMemo& m = BuffedGold(amount);
  Credit(m.paid);
  EmitGoldText(position, m.text);
}

const Gamemanager::GoldMemo& Gamemanager::BuffedGold(const BigNumber& amount) {
  const BigNumber& factor = upgrade_m->Gold_balance[upgrade_m->Upgrade_list[2].Lv];
  int inforce = inforce_m->Value_return(Inforce_Type::Gold);
  bool buff = reward_m->is_GoldBuff;
  for (const GoldMemo& m : gold_memo_) {
    if (m.filled && m.inforce == inforce && m.buff == buff && Identical(m.amount, amount) &&
        Identical(m.factor, factor))
      return m;
  }
  GoldMemo& m = gold_memo_[gold_memo_next_];
  gold_memo_next_ = (gold_memo_next_ + 1) % gold_memo_.size();
  m.amount = amount;
  m.factor = factor;
  m.inforce = inforce;
  m.buff = buff;
  m.paid = Gold_Buff(amount);
  m.text = GoldText(BigNumber_change(m.paid));
  m.filled = true;
  return m;
}

void Gamemanager::Get_PureGold(const BigNumber& amount, Vec3 position) {
  Credit(amount);
  Gold_Txt_Spawn(position, BigNumber_change(amount));
}

void Gamemanager::Get_RealGold(const BigNumber& amount) { Credit(amount); }

void Gamemanager::Get_Ruby(const BigNumber& amount) {
  Ruby += amount;
  ALL_Accum_Ruby += amount;
}

// The sum is formed in 64 bits and then limited to the int range; adding 1 to the largest int
// leaves it there instead of overflowing.
void Gamemanager::Get_Dia(int n) { Dia = math::SaturateInt((long long)Dia + n); }
void Gamemanager::Lose_Gold(const BigNumber& amount) { Gold -= amount; }
void Gamemanager::Lose_Ruby(const BigNumber& amount) { Ruby -= amount; }
void Gamemanager::Lose_Dia(int n) { Dia = math::SaturateInt((long long)Dia - n); }

// The inforce value is a percentage on top of 100. An amount of 100 with an upgrade factor of 2
// and a bonus of 50 gives 100 * 2 * 150 / 100 = 300, and the reward buff triples that to 900.
BigNumber Gamemanager::Gold_Buff(const BigNumber& amount) const {
  const Upgrade_inform& gold_upgrade = upgrade_m->Upgrade_list[2];
  BigNumber v = amount * upgrade_m->Gold_balance[gold_upgrade.Lv];
  v = v * BigNumber(100 + inforce_m->Value_return(Inforce_Type::Gold));
  v = v / BigNumber(100);
  if (reward_m->is_GoldBuff) v = v * BigNumber(3);
  return v;
}

// The exponent below 1 makes gold grow more slowly than health: 1000 health gives about 108 gold,
// and 1000000 gives about 11700.
BigNumber Gamemanager::CalculateGold(const BigNumber& health) {
  return BigNumber(std::pow(health.ToDouble(), 0.678));
}

void Gamemanager::GameMode_Change(GameMode mode) {
  // The mode is stored first, so the UI and music changes below can already read it.
  gameMode = mode;
  ui_m->SetUIMode(mode);
  int index = static_cast<int>(mode);
  for (int i = 0; i < static_cast<int>(Map_objs.size()); i++) {
    // Null entries are skipped, and a mode number beyond the list switches all the roots off.
    if (Map_objs[i]) Map_objs[i]->SetActive(i == index);
  }
  Registry(*this).sfx->BGM_Change();
}

void Gamemanager::Save_Start() {
  // AutoSave calls Save_Start again after each record, which turns this single delayed call into a
  // repeating one.
  Invoke(5.f, [this] { AutoSave(); });
}

void Gamemanager::AutoSave() {
  // The record is taken on the loop, so it is one consistent moment of play; the save system
  // decides when it reaches the disk.
  Script_manager& game = Registry(*this);
  game.saves->Offer(SaveData::Capture(game));
  Save_Start();
}

void Gamemanager::LateUpdate() { Registry(*this).saves->Pump(); }

void Gamemanager::Report_Save(bool ok) {
  // Tell the player once when saving starts failing; the previous file stays intact.
  if (!ok && !save_failed_ && ui_m) ui_m->Alert("저장하지 못했습니다. 저장 공간을 확인해 주세요.");
  // Remembering the latest result re-arms the message: fail, fail, success, fail alerts on the
  // first and the last failure.
  save_failed_ = !ok;
}

// --- number display ----------------------------------------------------------------------------

std::string Gamemanager::BigNumber_change(const BigNumber& value) {
  // The leading :: selects the free function; without it the name would resolve to this method and
  // call itself forever.
  return ::BigNumber_change(value);
}

std::string Gamemanager::SpecialNumberConversion(std::string_view s) {
  return ::SpecialNumberConversion(s);
}

int Gamemanager::Encry(const BigNumber& value) const { return ::Encry(value); }
int Gamemanager::Get_ALL_Gold() const { return ::Encry(ALL_Accum_Gold); }
BigNumber Gamemanager::Uncry(int code) { return ::Uncry(code); }

// --- power rating ------------------------------------------------------------------------------

void Gamemanager::Power_reload() {
  const Player& p = *Registry(*this).player;
  // Critical and normal damage are weighted by their chance. Damage 100, critical damage 200 and
  // chance 0.25 give 50 + 75 = 125 per shot; a Boom_range of 2 and an interval of 0.5 then rate
  // 500.
  BigNumber expected = p.Cri_Dmg * BigNumber(p.Cri_Per) + p.Damage * BigNumber(1.f - p.Cri_Per);
  // Player_Power leaves the drones out because their damage is a percentage of it; including them
  // would make the value feed on itself.
  Player_Power = expected * BigNumber(p.Boom_range) / BigNumber(p.Max_Attack_cool);
  Power = Player_Power + Registry(*this).drone_m->Power_return();
  if (Power_txt) Power_txt->SetText(BigNumber_change(Power));
}

// --- area damage -------------------------------------------------------------------------------

namespace {

// What a hit does to each kind of target, by its collider's tag. A new target kind (the
// challenge modes' ores, gold box and monsters) adds its row to kTargets below.
struct TargetKind {
  std::string_view tag;
  void (*hit)(GameObject& target, const BigNumber& damage);
  bool shows_one;  // one hit whatever the damage: shows "1" instead of the damage
};

void HitOre(GameObject& target, const BigNumber& damage) {
  if (Ore* ore = target.GetComponent<Ore>()) ore->Damaged(damage);
}

void HitInfOre(GameObject& target, const BigNumber& damage) {
  if (Infinite_Ore* ore = target.GetComponent<Infinite_Ore>()) ore->Damaged(damage);
}

void HitGoldBox(GameObject& target, const BigNumber&) {
  if (GoldBox* box = target.GetComponent<GoldBox>()) box->Damaged();
}

void HitMonster(GameObject& target, const BigNumber& damage) {
  if (Monster* monster = target.GetComponent<Monster>()) monster->Damaged(damage);
}

constexpr TargetKind kTargets[] = {
    {"Ore", HitOre, false},
    {"Inf_Ore", HitInfOre, false},
    {"GoldBox", HitGoldBox, true},
    {"Monster", HitMonster, false},
};

// An unlisted tag gives null, and the damage loop passes over that collider without damage or
// text.
const TargetKind* KindOf(std::string_view tag) {
  for (const TargetKind& k : kTargets) {
    if (k.tag == tag) return &k;
  }
  return nullptr;
}

// A blast's targets lie far apart in memory, and a hit waits in turn for its object's tag and
// component list, the list, then the components. Each of these asks for one stage of a target's
// lines, the stages a hit or two apart ahead of its own hit, so that the fetches of the targets
// overlap.
void FetchObject(const Collider* c) {
  const GameObject* o = c->gameObject();
  __builtin_prefetch(&o->tag);
  __builtin_prefetch(&o->components());
}

void FetchComponentList(const Collider* c) {
  __builtin_prefetch(c->gameObject()->components().data());
}

void FetchComponents(const Collider* c) {
  for (const auto& component : c->gameObject()->components()) {
    const char* p = reinterpret_cast<const char*>(component.get());
    for (int line = 0; line < 3; line++) __builtin_prefetch(p + 64 * line);
  }
}

// Its flags and transform, which a hit that breaks it reads and changes.
void FetchTransform(const Collider* c) {
  const char* p = reinterpret_cast<const char*>(c->gameObject());
  for (int line = 0; line < 3; line++) __builtin_prefetch(p + 64 * line);
}

// Its first child's flags and transform: an ore's column, which a hit shrinks.
void FetchFirstChild(const Collider* c) {
  const Transform& t = c->gameObject()->transform();
  if (t.childCount() == 0) return;
  const char* p = reinterpret_cast<const char*>(t.GetChild(0));
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
}

}  // namespace

void Gamemanager::Damage_Collider_list(std::span<Collider* const> coll, int num,
                                       const BigNumber& Damage, std::string_view str, bool is_Cri) {
  if (num < 1) return;
  num = std::min(num, int(coll.size()));
  for (int i = 0; i < num; i++) FetchObject(coll[i]);
  for (int i = 0; i < std::min(num, 2); i++) {
    FetchComponentList(coll[i]);
    FetchTransform(coll[i]);
  }
  for (int i = 0; i < num; i++) {
    if (i + 2 < num) {
      FetchComponentList(coll[i + 2]);
      FetchTransform(coll[i + 2]);
    }
    if (i + 1 < num) {
      FetchComponents(coll[i + 1]);
      FetchFirstChild(coll[i + 1]);
    }
    Collider* c = coll[i];
    const TargetKind* kind = KindOf(c->gameObject()->tag);
    if (!kind) continue;
    // The text position is taken before the hit: a destroyed target leaves the physics grid.
    Vec3 at = c->bounds().center();
    kind->hit(*c->gameObject(), Damage);
    Dmg_Txt_Spawn(at, is_Cri, kind->shows_one ? std::string_view("1") : str);
  }
}

void Gamemanager::Dmg_Txt_Spawn(Vec3 Pos, bool Is_Cri, std::string_view str) {
  FloatingText* t = text_system;
  // Missing or inactive text output drops the number but does not affect the damage already dealt.
  if (!t || !t->gameObject()->activeInHierarchy()) return;
  t->Emit(str, Pos, Is_Cri ? Color(1.f, 0.25f, 0.2f, 1.f) : Color(1.f));
}

void Gamemanager::Gold_Txt_Spawn(Vec3 Pos, std::string_view Gold_str) {
  if (!gold_system || !gold_system->gameObject()->activeInHierarchy()) return;
  EmitGoldText(Pos, GoldText(Gold_str));
}

std::string Gamemanager::GoldText(std::string_view gold_str) {
  std::string text = "+" + SpecialNumberConversion(gold_str);
  text.resize(std::min(text.size(), size_t(FloatingText::kMaxChars)));
  return text;
}

void Gamemanager::EmitGoldText(Vec3 Pos, std::string_view text) {
  if (!gold_system || !gold_system->gameObject()->activeInHierarchy()) return;
  gold_system->Emit(text, Pos, Color(1.f, 0.85f, 0.2f, 1.f), 2.f);
}
