// Boss mode: a ladder of numbered stages (shown from 1), each one boss and waves of minions
// against the clock. Destroying the boss wins the stage and pays dia, the full ladder entry on
// the first clear and a tenth on replays, and offers three times the run's gold and dia once;
// running out of time fails it. Minions pay gold as they die. The highest stage cleared
// (Max_Clear_Lv, saved) unlocks the next one.
//
// Monster_manager holds the ladders, the stage panel, the run and its spawning; Monster is one
// boss or minion with its skins (one per stage number) and its own health bar. The stage is
// picked on the strip of numbers of Level_Select (modes/level_select.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "modes/timed_run.h"
#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Bounce;
class Collider;
class Gamemanager;
class Level_Select;
class Monster;

class Monster_manager : public TimedRun {
 public:
  static constexpr int kLadder = 50;
  // The boss of stage s uses ladder entry s + 1: the last stage is 48.
  static constexpr int kLastStage = kLadder - 2;
  static constexpr int kFirstWave = 28;
  static constexpr int kWave = 3;
  static constexpr int kGoldDigits = 17;  // precision of the run's gold sum

  int Max_Clear_Lv = -1;
  Transform* Player_Spawn_trans = nullptr;
  int Stage_num = 0;
  float Spawn_Cool_now = 0.f;
  float Spawn_Cool_max = 0.f;  // scene data
  FillBar* Health_Slider = nullptr;
  TextLabel* Stage_txt = nullptr;
  TextLabel* HealthValue_txt = nullptr;  // the boss's health left, on its bar
  Image* Hud_Monster_img = nullptr;      // the boss's portrait beside its bar
  Monster* Boss_monster = nullptr;
  std::vector<Monster*> NonSpawned_monster;
  std::vector<Monster*> Spawned_monster;
  std::vector<std::string> Monster_sprites;  // the boss of stage s is picture s + 1
  std::array<BigNumber, kLadder> Health_balance;
  std::vector<int> Dia_balance;  // at least kLadder entries
  Level_Select* level_select = nullptr;

  // The stage panel.
  Image* Monster_img = nullptr;
  TextLabel* DemoDia_txt = nullptr;
  TextLabel* DemoHealth_txt = nullptr;
  TextLabel* DemoStage_txt = nullptr;
  GameObject* EnterBtn_obj = nullptr;
  GameObject* Locked_obj = nullptr;
  GameObject* Cleared_obj = nullptr;  // a replay's mark: the stage was cleared before
  int See_num = 0;
  GameObject* IngameUpgrade_obj = nullptr;
  BigNumber Accum_Gold;
  TextLabel* RunGold_txt = nullptr;  // the run's gold so far, on the mode's screen

  // The win and failure panels.
  Image* Clear_Monster_img = nullptr;
  TextLabel* Clear_Stage_txt = nullptr;
  TextLabel* Clear_Gold_txt = nullptr;
  TextLabel* Clear_Dia_txt = nullptr;
  TextLabel* Bonus_Gold_txt = nullptr;
  TextLabel* Bonus_Dia_txt = nullptr;
  Image* Fail_Monster_img = nullptr;
  TextLabel* Fail_Stage_txt = nullptr;
  TextLabel* Fail_Gold_txt = nullptr;
  GameObject* Bonus_obj = nullptr;
  GameObject* AD_Ticket_obj = nullptr;
  int RewardDia = 0;

  void Awake();
  void Start();
  void FixedUpdate();

  // The panel once the save has been applied: it opens on the next stage.
  void First_reload();
  void Panel_reload(int num);
  void MonsterPanel_Open();
  void MonsterPanel_Close();
  void Game_Enter();
  void Game_Win();
  void Game_Fail();
  void Game_Exit();
  void Bonus_View();
  void Bonus_Get();
  void AD_Ticket_Get();
  void Monster_Destroy(Monster& monster, const BigNumber& gold);
  int Price_return(int Stage) const;

  // The stage the panel opens on: the next one to beat, never past the last stage.
  int Next_Stage() const;
  // A run is under way: the clock runs and monsters take hits.
  bool Running() const;
  static std::string Stage_text(int stage);

 private:
  void Balance_reload();
  void Boss_Spawn();
  void Monster_Spawn(int count);
  void Monster_Destroy_All();
  // The HUD of a run starting: the stage, the boss's portrait and bar, the run's gold.
  void Hud_reload();
};

class Monster : public Component {
 public:
  // The health bar's fill is this wide at full health and shrinks toward its left end.
  static constexpr float kBarHalf = 2.321f;

  int Monster_num = 0;
  BigNumber Health_max;
  BigNumber Health_now;
  BigNumber Gold;
  bool Is_Boss = false;
  bool is_Die = false;
  GameObject* Canvas_obj = nullptr;
  Transform* Fill = nullptr;
  std::vector<GameObject*> Skin_obj;
  Collider* coll = nullptr;
  Bounce* bounce = nullptr;
  Gamemanager* gamemanager = nullptr;
  Monster_manager* monster_m = nullptr;

  void Init(int num, const BigNumber& Health, const BigNumber& Golds);
  void Damaged(const BigNumber& dmg);
  // The cast pulse of the shown skin.
  void Anim_On();
  // The fraction of health left, 0 to 1.
  float Health_fraction() const;

 private:
  void Bar_reload();
  void Die();
};
