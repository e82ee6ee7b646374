#include "modes/infinite_manager.h"

#include <algorithm>
#include <cmath>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "modes/infinite_grid.h"
#include "modes/ticket.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "rewards/reward_manager.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

void Infinite_manager::Awake() { Registry(*this).inf_m = this; }

void Infinite_manager::Start() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  player_trans = &game.player->transform();
  if (MaxScore_txt) MaxScore_txt->SetText(std::to_string(MaxScore));
}

bool Infinite_manager::Is_Running() const {
  return entered_ && gamemanager && gamemanager->gameMode == GameMode::Infinite &&
         gamemanager->is_gaming;
}

int Infinite_manager::PlayerGrid() const {
  return int(std::floor(player_trans->position().x * 0.125f));
}

// --- a run ---------------------------------------------------------------------------------------

void Infinite_manager::Game_Enter() {
  Script_manager& game = Registry(*this);
  game.ui_m->Popup_Close();
  Run_Begin(GameMode::Infinite);
  entered_ = true;
  DontSpawn_Grid.clear();
  DontSpawn_Grid_Max = 0;
  if (Camera_trans) Camera_trans->SetRotation(math::Heading(Camera_heading));
  game.player->Warp(Spawn_trans->position());
  // Facing down the corridor, as the camera looks.
  if (game.player->Skin_trans) game.player->Skin_trans->SetRotation(math::Heading(Camera_heading));
  for (int g = 0; g <= kWindow; g++) Grid_Spawn(g);
  Origin_PlayerGrid = PlayerGrid();
  Score_now = 0;
  TimeLimit_now = TimeLimit_max;
  // A zero held at 17 digits, as the gold totals are: a sum keeps only the digits of its more
  // precise operand, and ore gold has two or three, so a bare zero would drop most of the run's
  // gold from the panel and the bonus.
  AccumGold = BigNumber(0).ToPrecision(kGoldDigits);
  // The last run's figures would otherwise stay up until the first ore breaks.
  Hud_reload();
}

void Infinite_manager::Hud_reload() {
  if (Score_txt) Score_txt->SetText(std::to_string(Score_now));
  if (Gold_txt) Gold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
  if (MaxScore_txt) MaxScore_txt->SetText(std::to_string(MaxScore));
  Time_reload();
}

void Infinite_manager::FixedUpdate() {
  if (!Is_Running()) return;
  int c = PlayerGrid();
  if (c != Origin_PlayerGrid) Grid_Move(Origin_PlayerGrid, c);
  if (Clock_Step()) Game_End();
  Time_reload();
}

void Infinite_manager::Time_reload() {
  Clock_reload();
  if (Limit_Slider) Limit_Slider->color = TimeLimit_now > kHurry ? Limit_color : Hurry_color;
}

std::string Infinite_manager::Clock_text() const {
  // The last step can leave a hair below zero: the clock stops at 0 : 00.
  return TimeLimit_now > 0.f ? FloatToTime(TimeLimit_now) : std::string("0 : 00");
}

void Infinite_manager::Game_End() {
  if (!gamemanager->is_gaming) return;
  EndPanel_Open();
  if (MaxScore < Score_now) MaxScore = Score_now;
  if (MaxScore_txt) MaxScore_txt->SetText(std::to_string(MaxScore));
  gamemanager->is_gaming = false;
  entered_ = false;
}

int Infinite_manager::Dia_return(int score, int max_score) {
  if (score < max_score) return score / 50;
  return (score - max_score) / 10 + max_score / 50;
}

void Infinite_manager::EndPanel_Open() {
  Script_manager& game = Registry(*this);
  const std::vector<std::string>& sprites = game.mine_m->Ore_sprites;
  // Columns past the last ore kind show the last kind, and so does their picture here.
  int kind = std::clamp(DontSpawn_Grid_Max, 0, int(sprites.size()) - 1);
  for (Image* img : Ore_img) img->sprite = sprites[size_t(kind)];
  const int S = Score_now;
  if (E_Score_txt) E_Score_txt->SetText(std::to_string(S));
  if (E_Gold_txt) E_Gold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
  Accum_Dia = Dia_return(S, MaxScore);
  if (E_Dia_txt) E_Dia_txt->SetText(std::to_string(Accum_Dia));
  run_bonus::Offer(BonusBtn_obj, Bonus_view, E_BonusGold_txt, E_BonusDia_txt, AccumGold, Accum_Dia);
  if (NewBest_obj) NewBest_obj->SetActive(S > MaxScore);
  game.ui_m->ShowPopup(GameMode::Infinite, popup::Result);
}

void Infinite_manager::Bonus_View() { Registry(*this).reward_m->ShowRewardAd(AD_Type::Infinite); }

void Infinite_manager::Bonus_Get() {
  run_bonus::Take(BonusBtn_obj, Bonus_view, *gamemanager, AccumGold, Accum_Dia);
}

void Infinite_manager::Game_Exit() {
  if (Camera_trans) Camera_trans->SetRotation(math::Heading(0.f));
  Run_ExitToMine();
  Gird_Clear();
}

// --- scoring -------------------------------------------------------------------------------------

void Infinite_manager::Ore_Destroyed() {
  Score_now++;
  if (Score_txt) Score_txt->SetText(std::to_string(Score_now));
}

void Infinite_manager::Gold_Add(const BigNumber& g) {
  AccumGold += g;
  if (Gold_txt) Gold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
}

void Infinite_manager::OreGrid_Destroyed(int num) {
  DontSpawn_Grid.push_back(num);
  if (num > DontSpawn_Grid_Max) DontSpawn_Grid_Max = num;
}

std::string Infinite_manager::FloatToTime(float value) { return Ticket::FloatToTime(value); }

// --- the window of columns -----------------------------------------------------------------------

void Infinite_manager::Grid_Move(int origin, int newPos) {
  Origin_PlayerGrid = newPos;
  size_t keep = 0;
  for (Infinite_Grid* column : Spawned_Grid) {
    if (std::abs(column->Grid_Num - newPos) > kWindow) {
      column->gameObject()->SetActive(false);
      NonSpawned_Grid.push_back(column);
    } else {
      Spawned_Grid[keep++] = column;
    }
  }
  Spawned_Grid.resize(keep);
  for (int g = newPos - kWindow; g <= newPos + kWindow; g++) {
    if (std::abs(g - origin) > kWindow) Grid_Spawn(g);
  }
}

bool Infinite_manager::In_Play(int g) const {
  for (const Infinite_Grid* column : Spawned_Grid) {
    if (column->Grid_Num == g) return true;
  }
  return false;
}

void Infinite_manager::Grid_Spawn(int g) {
  // A spawn point in front of column 0 starts the window one column back: the first step into
  // column 0 would load column 4 a second time.
  if (g < 0 || NonSpawned_Grid.empty() || In_Play(g)) return;
  Infinite_Grid* column = NonSpawned_Grid.front();
  bool cleared = std::find(DontSpawn_Grid.begin(), DontSpawn_Grid.end(), g) != DontSpawn_Grid.end();
  if (cleared) {
    column->Empty_Reload(g);
  } else {
    column->Reload(g);
  }
  NonSpawned_Grid.erase(NonSpawned_Grid.begin());
  Spawned_Grid.push_back(column);
}

void Infinite_manager::Gird_Clear() {
  for (Infinite_Grid* column : Spawned_Grid) {
    column->gameObject()->SetActive(false);
    NonSpawned_Grid.push_back(column);
  }
  Spawned_Grid.clear();
}
