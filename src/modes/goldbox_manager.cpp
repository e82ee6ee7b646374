/*
 * Runs a timed mode on a floor recycled around the player, paying gold for each box broken.
 * Game_Enter fixes the payouts before it fills the window, because a box copies its payout when
 * placed; FixedUpdate then swaps only the cells that differ when the player crosses into another.
 * Cells and boxes wait in free lists, move to spawned lists and go back on reset. A hit runs from
 * GoldBox::Damaged to Die, which pays the player and adds the same sum to the run's total.
 */
#include "modes/goldbox_manager.h"

#include <algorithm>
#include <cmath>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "modes/ticket.h"
#include "platform/scene.h"
#include "rewards/reward_manager.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

// --- GoldBox_manager -----------------------------------------------------------------------------

void GoldBox_manager::Awake() { Registry(*this).goldbox_m = this; }

void GoldBox_manager::Start() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  if (game.player) player_trans = &game.player->transform();
}

bool GoldBox_manager::Running() const {
  return gamemanager && gamemanager->is_gaming && gamemanager->gameMode == GameMode::GoldBox;
}

void GoldBox_manager::Game_Enter() {
  Script_manager& game = Registry(*this);
  gamemanager = game.gamemanager;
  BigNumber base = Gamemanager::CalculateGold(gamemanager->Power) * BigNumber(5);
  // If CalculateGold gives 100, the base is 500 and the default weights 1, 4 and 9 pay 500, 2000
  // and 4500. Those weights equal the squares each size covers, so floor space is worth the same
  // whichever size fills it.
  for (int s = 0; s < 3; s++) Gold_balance[size_t(s)] = BigNumber(Gold_value[size_t(s)]) * base;
  game.ui_m->Popup_Close();
  // A run entered again before leaving the last one starts on a fresh floor too.
  Grid_Destroy();
  Run_Begin(GameMode::GoldBox);
  GenerateCubesAroundPlayer();
  AccumGold = BigNumber(0);
  // The last run's figures must not show while this one starts.
  if (RunGold_txt) RunGold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
  Clock_Start();
}

void GoldBox_manager::FixedUpdate() {
  if (!Running()) return;
  Vec2Int c = CellOf(player_trans->position());
  if (c != Origin_PlayerGrid) Grid_Move(Origin_PlayerGrid, c);
  if (Clock_Step()) Game_End();
  Clock_reload();
}

void GoldBox_manager::Game_End() {
  // A second call must not reopen the panel or offer the bonus again. Clearing is_gaming below
  // also makes Running false, which stops FixedUpdate and damage.
  if (!gamemanager->is_gaming) return;
  TimeLimit_now = 0.f;
  EndPanel_Open();
  gamemanager->is_gaming = false;
}

void GoldBox_manager::EndPanel_Open() {
  if (Gold_txt) Gold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
  run_bonus::Offer(BonusBtn_obj, Bonus_view, BonusGold_txt, nullptr, AccumGold, 0);
  Registry(*this).ui_m->ShowPopup(GameMode::GoldBox, popup::Result);
}

void GoldBox_manager::Game_Exit() {
  Grid_Destroy();
  Run_ExitToMine();
}

void GoldBox_manager::Bonus_View() { Registry(*this).reward_m->ShowRewardAd(AD_Type::GoldBox); }

void GoldBox_manager::Bonus_Get() {
  run_bonus::Take(BonusBtn_obj, Bonus_view, *gamemanager, AccumGold, 0);
}

// The leading :: picks the free function; without it the call would resolve to this member and
// recurse without end.
std::string GoldBox_manager::FloatToTime(float value) { return ::FloatToTime(value); }

void GoldBox_manager::Box_Destroyed(const BigNumber& g) {
  AccumGold += g;
  if (RunGold_txt) RunGold_txt->SetText(Gamemanager::BigNumber_change(AccumGold));
}

// --- cell streaming ------------------------------------------------------------------------------

Vec2Int GoldBox_manager::CellOf(Vec3 world) {
  // Rounding down matters below zero: x = -3 gives cell -1, where a plain cast would give 0 and
  // merge two cells. The result's y holds the world's z.
  return {int(std::floor(world.x / kCellSize)), int(std::floor(world.z / kCellSize))};
}

void GoldBox_manager::GenerateCubesAroundPlayer() {
  Vec3 start = Spawn_trans->position();
  Registry(*this).player->Warp(start);
  Origin_PlayerGrid = CellOf(start);
  for (int dx = -kWindow; dx <= kWindow; dx++) {
    for (int dz = -kWindow; dz <= kWindow; dz++) {
      Vec2Int cell = Origin_PlayerGrid + Vec2Int{dx, dz};
      if (dx == 0 && dz == 0) {
        EmptyGrid_Spawn(cell);
      } else {
        Grid_Spawn(cell);
      }
    }
  }
}

void GoldBox_manager::Grid_Move(Vec2Int origin, Vec2Int newPos) {
  Origin_PlayerGrid = newPos;
  auto near = [](Vec2Int p, Vec2Int centre) {
    return std::abs(p.x - centre.x) <= kWindow && std::abs(p.y - centre.y) <= kWindow;
  };
  // Cells out of range are retired first, because Grid_Spawn below draws on the free list. Keepers
  // are packed to the front in place; keep never passes the reading position, so no unread entry
  // is overwritten.
  size_t keep = 0;
  for (GoldBox_Grid* cell : Spawned_Grid) {
    if (near(cell->GridNum, newPos)) {
      Spawned_Grid[keep++] = cell;
    } else {
      cell->gameObject()->SetActive(false);
      NonSpawned_Grid.push_back(cell);
    }
  }
  Spawned_Grid.resize(keep);
  for (int dx = -kWindow; dx <= kWindow; dx++) {
    for (int dz = -kWindow; dz <= kWindow; dz++) {
      Vec2Int cell = newPos + Vec2Int{dx, dz};
      // Cells in the old window are already out. Moving from (0, 0) to (1, 0) retires the five at
      // x = -2 and loads the five at x = 3.
      if (!near(cell, origin)) Grid_Spawn(cell);
    }
  }
}

template <bool kEmpty>
void GoldBox_manager::Place(Vec2Int cell) {
  // With no free cell the spot stays bare, so covering the window takes a pool of 5 x 5 = 25
  // cells.
  if (NonSpawned_Grid.empty()) return;
  GoldBox_Grid* grid = NonSpawned_Grid.front();
  if constexpr (kEmpty) {
    grid->EmptyGrid_Spawn(cell);
  } else {
    grid->Grid_reload(cell);
  }
  NonSpawned_Grid.erase(NonSpawned_Grid.begin());
  Spawned_Grid.push_back(grid);
}

void GoldBox_manager::Grid_Spawn(Vec2Int cell) { Place<false>(cell); }
void GoldBox_manager::EmptyGrid_Spawn(Vec2Int cell) { Place<true>(cell); }

void GoldBox_manager::Grid_Destroy() {
  for (GoldBox_Grid* cell : Spawned_Grid) {
    cell->gameObject()->SetActive(false);
    NonSpawned_Grid.push_back(cell);
  }
  Spawned_Grid.clear();
}

// --- GoldBox_Grid --------------------------------------------------------------------------------

GoldBox* GoldBox_Grid::Box_inform::Box_Spawn() {
  if (NonSpawn_list.empty()) return nullptr;
  GoldBox* box = NonSpawn_list.front();
  NonSpawn_list.erase(NonSpawn_list.begin());
  Spawned_list.push_back(box);
  return box;
}

// Die leaves a broken box in Spawned_list, merely inactive, so this recovers broken and standing
// boxes alike.
void GoldBox_Grid::Box_inform::Box_Reset() {
  for (GoldBox* box : Spawned_list) {
    box->gameObject()->SetActive(false);
    NonSpawn_list.push_back(box);
  }
  Spawned_list.clear();
}

void GoldBox_Grid::Awake() {
  // Packing moves boxes between the lists and squares out of the free list: with room for all
  // of them from the start it never allocates.
  freeSpaces.reserve(size_t(kSquares * kSquares));
  for (Box_inform& pool : Box_list) {
    size_t all = pool.Spawned_list.size() + pool.NonSpawn_list.size();
    pool.Spawned_list.reserve(all);
    pool.NonSpawn_list.reserve(all);
  }
}

void GoldBox_Grid::Load(Vec2Int cell, bool pack) {
  GridNum = cell;
  for (Box_inform& pool : Box_list) pool.Box_Reset();
  if (pack) SpawnBoxes();
  // Cell (2, -1) lands at x = 20, z = -10: the transform marks the cell's low corner, matching
  // CellOf.
  transform().SetPosition(Vec3(GoldBox_manager::kCellSize * float(cell.x), 0.f,
                               GoldBox_manager::kCellSize * float(cell.y)));
  gameObject()->SetActive(true);
}

void GoldBox_Grid::Grid_reload(Vec2Int cell) { Load(cell, true); }
void GoldBox_Grid::EmptyGrid_Spawn(Vec2Int cell) { Load(cell, false); }

void GoldBox_Grid::SpawnBoxes() {
  ResetGrid();
  EngineRandom& rng = scene().random();
  // Large boxes go first, while open 3 x 3 areas still exist. Range excludes its upper bound, so
  // this asks for 0 to 2 large and 3 to 6 medium boxes, and singles for every square left: one
  // large and four medium take 9 + 16 = 25 of 100, leaving 75.
  SpawnBox(3, rng.Range(0, 3));
  SpawnBox(2, rng.Range(3, 7));
  SpawnBox(1, int(freeSpaces.size()));
}

void GoldBox_Grid::ResetGrid() {
  // grid and freeSpaces describe the same squares, one for lookup and one for drawing candidates,
  // so they must change together, here and in UpdateFreeSpaces.
  freeSpaces.clear();
  for (int i = 0; i < kSquares; i++) {
    grid[size_t(i)].fill(0);
    for (int j = 0; j < kSquares; j++) freeSpaces.push_back({i, j});
  }
}

void GoldBox_Grid::SpawnBox(int size, int count) {
  for (int n = 0; n < count; n++) {
    Vec2Int at = FindValidPosition(size);
    if (at.x == -1) continue;
    GoldBox* box = Box_list[size_t(size - 1)].Box_Spawn();
    if (!box) return;  // the pool is smaller than a packing can ask for
    box->Init(at);
    UpdateFreeSpaces(at, size);
  }
}

Vec2Int GoldBox_Grid::FindValidPosition(int size) {
  // Shuffling before taking the first fit leaves the choice of anchor to chance; the scan covers
  // the whole list, so (-1, -1) means no spot of this size is left.
  ListExtensions::Shuffle(freeSpaces, Registry(*this).shuffle_random);
  for (Vec2Int at : freeSpaces) {
    if (IsValidPosition(at, size)) return at;
  }
  return {-1, -1};
}

bool GoldBox_Grid::IsValidPosition(Vec2Int at, int size) const {
  for (int di = 0; di < size; di++) {
    for (int dj = 0; dj < size; dj++) {
      int i = at.x + di, j = at.y + dj;
      // The bounds tests come first so that grid is not indexed past 9: a size 3 box at i = 8
      // would reach 10 and is refused.
      if (i > kSquares - 1 || j > kSquares - 1 || grid[size_t(i)][size_t(j)] != 0) return false;
    }
  }
  return true;
}

void GoldBox_Grid::UpdateFreeSpaces(Vec2Int at, int size) {
  for (int di = 0; di < size; di++) {
    for (int dj = 0; dj < size; dj++) {
      Vec2Int square{at.x + di, at.y + dj};
      grid[size_t(square.x)][size_t(square.y)] = 1;
      auto it = std::find(freeSpaces.begin(), freeSpaces.end(), square);
      if (it != freeSpaces.end()) freeSpaces.erase(it);
    }
  }
}

// --- GoldBox -------------------------------------------------------------------------------------

void GoldBox::Init(Vec2Int square) {
  Health_now = Health_max;
  transform().SetLocalPosition(Vec3(float(square.x), 0.f, float(square.y)));
  SkinSize_trans->SetLocalScale(Vec3(1.f));
  // A box returned to the pool mid-pulse would otherwise come back at the pulse's size.
  if (bounce) {
    bounce->resetAnim();
    bounce->transform().SetLocalScale(bounce->mysize);
  }
  Gold_value = Registry(*this).goldbox_m->Gold_balance[size_t(Size - 1)];
  gameObject()->SetActive(true);
  is_Die = false;
}

void GoldBox::Damaged() {
  // Once the run has ended nothing more is paid: a shot still in flight hurts no box.
  if (is_Die || !Registry(*this).goldbox_m->Running()) return;
  Health_now -= 1;
  // With Health_max 4, the first hit leaves 3, t is 0.75 and the body scales to 0.65 + 0.35 * 0.75
  // = 0.9125.
  float t = Health_max > 0 ? float(Health_now) / float(Health_max) : 0.f;
  SkinSize_trans->SetLocalScale(Vec3(math::Lerp(kWornScale, 1.f, t)));
  if (bounce) bounce->Bounce_Start();
  if (Health_now <= 0) Die();
}

void GoldBox::Die() {
  if (is_Die) return;
  is_Die = true;
  Script_manager& game = Registry(*this);
  // The multiplier is applied when the box breaks, not at entry, and the one result goes to both
  // the player and the run's total so that the two agree.
  BigNumber g = game.gamemanager->Gold_Buff(Gold_value);
  game.gamemanager->Get_PureGold(
      g, transform().TransformPoint(Vec3(0.5f * float(Size), 0.5f, 0.5f * float(Size))));
  game.goldbox_m->Box_Destroyed(g);
  gameObject()->SetActive(false);
}
