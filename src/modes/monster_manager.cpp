/*
 * Runs boss fights from the choice of a stage to the payout. Awake fills the two ladders, which
 * are read by stage number; the panel settles See_num, and Game_Enter copies it to Stage_num,
 * which the run then uses. During a run FixedUpdate moves the clock and the waves, while hits come
 * in through Monster::Damaged, whose Die reports a minion to Monster_Destroy and the boss to
 * Game_Win. Minions are reused, shifting between NonSpawned_monster and Spawned_monster, and the
 * boss is handled apart from both lists. The shared is_gaming flag gates spawning, hits and both
 * endings, so the first ending closes the run.
 */
#include "modes/monster_manager.h"

#include <algorithm>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "modes/ticket.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "rewards/reward_manager.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

// --- Monster_manager -----------------------------------------------------------------------------

void Monster_manager::Awake() {
  Registry(*this).monster_m = this;
  Balance_reload();
  // Minions move between the two lists during a run: with room for all of them from the start
  // that never allocates.
  size_t all = NonSpawned_monster.size() + Spawned_monster.size();
  NonSpawned_monster.reserve(all);
  Spawned_monster.reserve(all);
}

// Health is multiplied by four and rounded to two digits at each entry: 500, 2000, 8000, 32000,
// then 128000 becomes 130000. The rounded value feeds the next entry, so changing an early one
// shifts those after it. Dia climbs by 5 from 100, so entry 48 is 340.
void Monster_manager::Balance_reload() {
  Health_balance[0] = BigNumber(500);
  if (Dia_balance.size() < size_t(kLadder)) Dia_balance.resize(size_t(kLadder), 0);
  Dia_balance[0] = 100;
  for (size_t i = 1; i < size_t(kLadder); i++) {
    Health_balance[i] = (Health_balance[i - 1] * BigNumber(4)).ToPrecision(2);
    Dia_balance[i] = Dia_balance[i - 1] + 5;
  }
}

void Monster_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  First_reload();
}

void Monster_manager::First_reload() {
  // The picker follows when it opens (Level_Select.OnEnable): moving it now would tick at boot.
  Panel_reload(Next_Stage());
}

// With nothing cleared Max_Clear_Lv is -1 and this gives 0; with stage 48 cleared, 49 is held at
// 48.
int Monster_manager::Next_Stage() const { return std::clamp(Max_Clear_Lv + 1, 0, kLastStage); }

bool Monster_manager::Running() const {
  return gamemanager && gamemanager->is_gaming && gamemanager->gameMode == GameMode::Boss;
}

std::string Monster_manager::Stage_text(int stage) { return "Stage " + std::to_string(stage + 1); }

// Stage must already be a valid ladder index, as it is not checked here. The division drops the
// remainder: stage 1 pays 105 at first and 10 on a replay.
int Monster_manager::Price_return(int Stage) const {
  int dia = Dia_balance[size_t(Stage)];
  return Max_Clear_Lv < Stage ? dia : dia / 10;
}

void Monster_manager::Panel_reload(int num) {
  // The picker can be dragged a label past either end; the panel shows the stage it snaps to.
  num = std::clamp(num, 0, kLastStage);
  See_num = num;
  if (Monster_img) Monster_img->sprite = Monster_sprites[size_t(num + 1)];
  if (DemoStage_txt) DemoStage_txt->SetText(Stage_text(num));
  if (DemoDia_txt) DemoDia_txt->SetText("<sprite=1>" + std::to_string(Price_return(num)));
  // The health the boss of this stage really has.
  if (DemoHealth_txt)
    DemoHealth_txt->SetText(
        Gamemanager::BigNumber_change(Health_balance[size_t(num + 1)] * BigNumber(10)));
  // One stage past the record is open: at -1 only stage 0, at 4 stages 0 to 5.
  bool open = num <= Max_Clear_Lv + 1;
  if (EnterBtn_obj) EnterBtn_obj->SetActive(open);
  if (Locked_obj) Locked_obj->SetActive(!open);
  if (Cleared_obj) Cleared_obj->SetActive(num <= Max_Clear_Lv);
  if (AD_Ticket_obj && ticket) AD_Ticket_obj->SetActive(ticket->Ticket_now < ticket->Ticket_max);
}

void Monster_manager::MonsterPanel_Open() {
  Panel_reload(See_num);
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::BossStages);
}

void Monster_manager::MonsterPanel_Close() {
  Registry(*this).ui_m->ClosePopup(GameMode::Mine, popup::BossStages);
}

// --- a run ---------------------------------------------------------------------------------------

void Monster_manager::Game_Enter() {
  // A locked stage has no enter button; the console or a stale tap must not start one either.
  if (See_num > Max_Clear_Lv + 1) return;
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  // A run entered again before leaving the last one starts with the pool whole.
  Monster_Destroy_All();
  game.ui_m->ClosePopup(GameMode::Mine, popup::Drones);
  MonsterPanel_Close();
  if (IngameUpgrade_obj) IngameUpgrade_obj->SetActive(false);
  // Has to come before the spawning below, because Monster_Spawn does nothing while is_gaming is
  // false.
  Run_Begin(GameMode::Boss);
  game.player->Warp(Player_Spawn_trans->position());
  Stage_num = See_num;
  Spawn_Cool_now = 0.f;
  // Held at 17 digits, as the gold totals are: a sum keeps only the digits of its more precise
  // operand, so the run's total never depends on how precise the first coin was.
  Accum_Gold = BigNumber(0).ToPrecision(kGoldDigits);
  // The boss goes first: Monster_Spawn pulses the skin that the boss's Init has just selected.
  Boss_Spawn();
  Monster_Spawn(kFirstWave);
  Hud_reload();
  Clock_Start();
}

void Monster_manager::Hud_reload() {
  if (Stage_txt) Stage_txt->SetText(Stage_text(Stage_num));
  if (Hud_Monster_img) Hud_Monster_img->sprite = Monster_sprites[size_t(Stage_num + 1)];
  if (RunGold_txt) RunGold_txt->SetText(Gamemanager::BigNumber_change(Accum_Gold));
  if (Health_Slider) Health_Slider->SetFill(1.f);
}

// The boss uses the entry above its minions', times ten: on stage 0 it has 2000 * 10 = 20000
// health and carries 2000 gold, while a minion has 500 and carries 50.
void Monster_manager::Boss_Spawn() {
  int n = Stage_num + 1;
  BigNumber h = Health_balance[size_t(n)] * BigNumber(10);
  Boss_monster->Init(n, h, h / BigNumber(10));
  if (HealthValue_txt) HealthValue_txt->SetText(Gamemanager::BigNumber_change(h));
}

// Draws random minions from the pool and stops early when it runs dry: a wave of three with two
// left spawns two. With an empty pool the boss does not pulse either.
void Monster_manager::Monster_Spawn(int count) {
  if (NonSpawned_monster.empty() || !gamemanager->is_gaming) return;
  Boss_monster->Anim_On();
  const BigNumber& h = Health_balance[size_t(Stage_num)];
  BigNumber gold = h / BigNumber(10);
  for (int n = 0; n < count; n++) {
    if (NonSpawned_monster.empty()) return;
    int k = scene().random().Range(0, int(NonSpawned_monster.size()));
    Monster* m = NonSpawned_monster[size_t(k)];
    NonSpawned_monster.erase(NonSpawned_monster.begin() + k);
    Spawned_monster.push_back(m);
    m->Init(Stage_num, h, gold);
  }
}

void Monster_manager::FixedUpdate() {
  if (!Running()) return;
  if (Clock_Step()) {
    // The step may have gone below zero; pinned so that Clock_reload draws an empty bar. The rest
    // of this update still runs after the failure, but Monster_Spawn then returns at once.
    TimeLimit_now = 0.f;
    Game_Fail();
  }
  Spawn_Cool_now += scene().time().fixedDeltaTime;
  if (Spawn_Cool_max <= Spawn_Cool_now) {
    Spawn_Cool_now = 0.f;
    Monster_Spawn(kWave);
  }
  if (Health_Slider) Health_Slider->SetFill(Boss_monster->Health_fraction());
  Clock_reload();
}

void Monster_manager::Monster_Destroy(Monster& monster, const BigNumber& gold) {
  Accum_Gold += gold;
  if (RunGold_txt) RunGold_txt->SetText(Gamemanager::BigNumber_change(Accum_Gold));
  auto it = std::find(Spawned_monster.begin(), Spawned_monster.end(), &monster);
  // Only a monster found on the spawned list goes back to the pool, so it cannot be pooled twice.
  if (it == Spawned_monster.end()) return;
  Spawned_monster.erase(it);
  NonSpawned_monster.push_back(&monster);
}

// Returns the minions without going through Die, so clearing the field pays no gold.
void Monster_manager::Monster_Destroy_All() {
  for (Monster* m : Spawned_monster) {
    m->gameObject()->SetActive(false);
    NonSpawned_monster.push_back(m);
  }
  Spawned_monster.clear();
  if (Boss_monster) Boss_monster->gameObject()->SetActive(false);
}

void Monster_manager::Game_Win() {
  if (!gamemanager->is_gaming) return;
  const std::string& picture = Monster_sprites[size_t(Stage_num + 1)];
  if (Clear_Monster_img) Clear_Monster_img->sprite = picture;
  if (Clear_Stage_txt) Clear_Stage_txt->SetText(Stage_text(Stage_num));
  if (Clear_Gold_txt) Clear_Gold_txt->SetText(Gamemanager::BigNumber_change(Accum_Gold));
  // Taken before the record moves: a first clear pays the whole ladder entry.
  RewardDia = Price_return(Stage_num);
  if (Clear_Dia_txt) Clear_Dia_txt->SetText(std::to_string(RewardDia));
  run_bonus::Offer(Bonus_obj, Bonus_view, Bonus_Gold_txt, Bonus_Dia_txt, Accum_Gold, RewardDia);
  // The record only rises: replaying stage 2 with a record of 5 leaves it at 5.
  if (Max_Clear_Lv < Stage_num) Max_Clear_Lv = Stage_num;
  gamemanager->is_gaming = false;
  Registry(*this).ui_m->ShowPopup(GameMode::Boss, popup::Victory);
  // The plain reward; Bonus_Get pays three times as much on top, so 105 here can be followed by
  // 315.
  gamemanager->Get_Dia(RewardDia);
  if (Health_Slider) Health_Slider->SetFill(0.f);
  // The last hit may have written a health below zero into this label, and FixedUpdate no longer
  // refreshes the bar once is_gaming is off, so both are set by hand.
  if (HealthValue_txt) HealthValue_txt->SetText("0");
}

void Monster_manager::Game_Fail() {
  if (!gamemanager->is_gaming) return;
  if (Fail_Monster_img) Fail_Monster_img->sprite = Monster_sprites[size_t(Stage_num + 1)];
  if (Fail_Stage_txt) Fail_Stage_txt->SetText(Stage_text(Stage_num));
  if (Fail_Gold_txt) Fail_Gold_txt->SetText(Gamemanager::BigNumber_change(Accum_Gold));
  gamemanager->is_gaming = false;
  Registry(*this).ui_m->ShowPopup(GameMode::Boss, popup::Defeat);
}

void Monster_manager::Game_Exit() {
  Monster_Destroy_All();
  Run_ExitToMine();
  // Opening, the picker moves to the next stage (open now after a win) and the panel follows it.
  MonsterPanel_Open();
  if (IngameUpgrade_obj) IngameUpgrade_obj->SetActive(true);
}

void Monster_manager::Bonus_View() { Registry(*this).reward_m->ShowRewardAd(AD_Type::Monster); }

void Monster_manager::Bonus_Get() {
  run_bonus::Take(Bonus_obj, Bonus_view, *gamemanager, Accum_Gold, RewardDia);
}

void Monster_manager::AD_Ticket_Get() {
  if (AD_Ticket_obj) AD_Ticket_obj->SetActive(false);
  if (ticket) ticket->Ticket_Full();
}

// --- Monster -------------------------------------------------------------------------------------

void Monster::Init(int num, const BigNumber& Health, const BigNumber& Golds) {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  monster_m = game.monster_m;
  if (coll) coll->SetEnabled(true);
  is_Die = false;
  // The old skin is hidden while Monster_num still names it; once the number is overwritten,
  // nothing would remember which one to switch off.
  if (Monster_num >= 0 && Monster_num < int(Skin_obj.size()))
    Skin_obj[size_t(Monster_num)]->SetActive(false);
  Monster_num = num;
  if (num >= 0 && num < int(Skin_obj.size())) Skin_obj[size_t(num)]->SetActive(true);
  Health_max = Health;
  Health_now = Health;
  Gold = Golds;
  // The small bar stays hidden until the first hit, when Bar_reload shows it.
  if (Canvas_obj) Canvas_obj->SetActive(false);
  // A monster taken back mid-pulse would otherwise come back at the pulse's size.
  if (bounce) {
    bounce->resetAnim();
    bounce->transform().SetLocalScale(bounce->mysize);
  }
  gameObject()->SetActive(true);
}

float Monster::Health_fraction() const {
  if (Health_max <= BigNumber(0)) return 0.f;
  return std::clamp((Health_now / Health_max).ToFloat(), 0.f, 1.f);
}

// Scales the fill about its centre and shifts it left by the width lost, so the left end stays
// put: at half health the scale is 0.5 and the shift -1.1605, which keeps the left edge at -2.321.
void Monster::Bar_reload() {
  float b = Health_max.ToFloat() > 0.f ? Health_now.ToFloat() / Health_max.ToFloat() : 0.f;
  b = std::clamp(b, 0.f, 1.f);
  if (Fill) {
    Fill->SetLocalPosition(Vec3((1.f - b) * -kBarHalf, 0.f, 0.f));
    Fill->SetLocalScale(Vec3(b, 1.f, 1.f));
  }
  if (Canvas_obj) Canvas_obj->SetActive(true);
}

void Monster::Damaged(const BigNumber& dmg) {
  if (is_Die || !monster_m || !monster_m->Running()) return;
  Health_now -= dmg;
  Bar_reload();
  if (Is_Boss && monster_m->HealthValue_txt)
    monster_m->HealthValue_txt->SetText(Gamemanager::BigNumber_change(Health_now));
  if (bounce) bounce->Bounce_Start();
  if (Health_now <= BigNumber(0)) Die();
}

void Monster::Anim_On() {
  if (Monster_num < 0 || Monster_num >= int(Skin_obj.size())) return;
  if (Bounce* cast = Skin_obj[size_t(Monster_num)]->GetComponent<Bounce>()) cast->Bounce_Start();
}

void Monster::Die() {
  if (is_Die || !gamemanager->is_gaming) return;
  is_Die = true;
  Health_now = BigNumber(0);
  Bar_reload();
  // The same buffed amount goes to the player's gold and to the run's total, so the two agree. The
  // boss's share is not added to Accum_Gold, which the end panel and the bonus use.
  BigNumber g = gamemanager->Gold_Buff(Gold);
  gamemanager->Get_PureGold(g, transform().position() + Vec3(0.f, 1.f, 0.f));
  if (Is_Boss) {
    monster_m->Game_Win();
  } else {
    monster_m->Monster_Destroy(*this, g);
  }
  gameObject()->SetActive(false);
}
