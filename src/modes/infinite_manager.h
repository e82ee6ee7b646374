// Infinite mode: a timed run down an endless corridor of ore columns, scored by the ores broken.
// The window of columns in play follows the player; a column cleared in the run comes back empty.
// The end panel pays dia by the score against the best record (MaxScore, saved) and offers a
// triple bonus. It owns its ticket counter, which entering the mode does not use.
#pragma once

#include <string>
#include <vector>

#include "modes/timed_run.h"
#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Infinite_Grid;

class Infinite_manager : public TimedRun {
 public:
  static constexpr int kWindow = 4;       // columns each side of the player's
  static constexpr int kGoldDigits = 17;  // precision of the run's gold sum

  int MaxScore = 0;
  int Origin_PlayerGrid = 0;
  Transform* player_trans = nullptr;
  int Score_now = 0;
  BigNumber AccumGold;
  TextLabel* Score_txt = nullptr;
  Transform* Spawn_trans = nullptr;
  std::vector<int> DontSpawn_Grid;
  int DontSpawn_Grid_Max = 0;
  std::vector<Infinite_Grid*> Spawned_Grid;
  std::vector<Infinite_Grid*> NonSpawned_Grid;
  std::vector<Image*> Ore_img;
  TextLabel* E_Score_txt = nullptr;
  TextLabel* E_Gold_txt = nullptr;
  TextLabel* E_Dia_txt = nullptr;
  TextLabel* E_BonusGold_txt = nullptr;
  TextLabel* E_BonusDia_txt = nullptr;
  GameObject* BonusBtn_obj = nullptr;
  int Accum_Dia = 0;

  // The HUD's run gold and best record, the time bar's colours (it turns to Hurry_color for the
  // last kHurry seconds), the end panel's new-record banner, and the camera turned to look down
  // the corridor while a run is on (it runs up the portrait screen).
  static constexpr float kHurry = 10.f;
  TextLabel* Gold_txt = nullptr;
  TextLabel* MaxScore_txt = nullptr;
  Color Limit_color{0.36f, 0.78f, 1.f, 1.f};
  Color Hurry_color{1.f, 0.36f, 0.3f, 1.f};
  GameObject* NewBest_obj = nullptr;
  Transform* Camera_trans = nullptr;
  float Camera_heading = 0.f;  // scene data

  void Awake();
  void Start();
  void FixedUpdate();

  void Game_Enter();
  void Game_End();
  void Game_Exit();
  void Bonus_View();
  void Bonus_Get();
  void Ore_Destroyed();
  void OreGrid_Destroyed(int num);
  void Gold_Add(const BigNumber& g);
  static std::string FloatToTime(float value);
  // The dia figure of a run scoring `score` against the best record before it.
  static int Dia_return(int score, int max_score);

  // A run is on: entered, the mode is Infinite and play has not ended. Only then does the clock
  // run and do the ores take damage.
  bool Is_Running() const;
  int PlayerGrid() const;

 private:
  void Grid_Move(int origin, int newPos);
  void Grid_Spawn(int g);
  void Gird_Clear();
  void EndPanel_Open();
  // The HUD: the clock, the score, the run's gold and the best record.
  void Hud_reload();
  void Time_reload();
  std::string Clock_text() const override;
  bool In_Play(int g) const;

  // Set by Game_Enter, cleared by Game_End: a switch to the mode by other means (the console)
  // starts no clock.
  bool entered_ = false;
};
