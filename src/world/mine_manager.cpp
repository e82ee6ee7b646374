/*
 * Builds the mine's ore field and keeps a 5 x 5 square of pooled chunks around the player. At
 * Awake four Perlin layers per seed variant are merged into one field of kind offsets and cut into
 * 64 layouts, and a 16 x 16 table picks the layout for a chunk position. Game_Enter chooses
 * variant and stage and fills the square, which FixedUpdate then shifts as the player crosses
 * chunk borders. Chunks move between Spawned_Grid and NonSpawned_Grid. A layout offset plus three
 * times the stage gives the ore kind, which indexes the balance, name and collection tables.
 */
#include "world/mine_manager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/noise.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/ore.h"

namespace {

constexpr int kFieldSize = 160;  // eight layouts of 20 cells in each direction
// ChunkOf and PlaceAt share this scale, so chunk numbers and world positions convert consistently.
// GenerateCubesAroundPlayer steps by a literal 10, which has to follow a change here.
constexpr int kChunkWorldSize = 10;

// C++ remainders keep the sign of the dividend, so -3 % 16 is -3; adding 16 and reducing again
// gives 13, a valid table index.
int Mod16(int v) { return ((v % 16) + 16) % 16; }

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Blank text yields an empty view, which from_chars then rejects, so a blank field counts as
  // damaged.
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Splits at `sep` into at most `max` views; returns how many.
template <size_t N>
int Split(std::string_view s, char sep, std::array<std::string_view, N>& out) {
  int n = 0;
  // An empty text still gives one empty piece, and text left over once the array is full is
  // dropped. The pieces are views into the caller's text and must not outlive it.
  while (n < int(N)) {
    size_t at = s.find(sep);
    out[n++] = s.substr(0, at);
    if (at == std::string_view::npos) break;
    s.remove_prefix(at + 1);
  }
  return n;
}

}  // namespace

// --- life cycle ----------------------------------------------------------------------------------

void Mine_manager::Awake() {
  // Registered before the generation, because the cards reached through Google_Sheet and
  // First_reload look mine_m up in the registry.
  Registry(*this).mine_m = this;
  GenerateOreGrid();
}

void Mine_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  for (int n = 0; n < int(OreSample_list.size()); n++) {
    OreSample_list[n]->First_reload(n);
    OreSample_list[n]->Value_Reload(Ore_Accum[n], OreAccumBonus_Get[n]);
  }
}

// --- field generation -----------------------------------------------------------------------

bool Mine_manager::ParseNumfield(const std::string& text,
                                 std::array<std::array<int, 16>, 16>& table) {
  for (auto& column : table) column.fill(0);
  std::array<std::string_view, 17> lines{};
  int line_count = Split(std::string_view(text), '\n', lines);
  // A short table is still read as far as it goes: absent cells keep the 0 filled in above.
  bool complete = line_count >= 16;
  for (int l = std::min(line_count, 16) - 1; l >= 0; l--) {
    std::array<std::string_view, 17> fields{};
    int field_count = Split(lines[l], ',', fields);
    complete = complete && field_count >= 16;
    for (int f = 0; f < std::min(field_count, 16); f++) {
      std::string_view v = Trim(fields[f]);
      int value = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
      // A number must use up the whole field, so 12a fails, and must lie in 0 to 63 to index the 8
      // x 8 layouts.
      bool ok = ec == std::errc() && ptr == v.data() + v.size() && value >= 0 && value < 64;
      complete = complete && ok;
      table[f][l] = ok ? value : 0;
    }
  }
  return complete;
}

void Mine_manager::Google_Sheet() {
  // The table ships with the game; a damaged copy still gives a playable (if plainer) field.
  std::optional<std::string> text = resources::LoadText(Registry(*this).asset_dir, "Grid_Numfield");
  // Without the file the empty text leaves zeros throughout, so every chunk uses layout 0, varied
  // only by its mirroring.
  ParseNumfield(text.value_or(std::string()), grid_inform_Numfield);
  First_reload();
}

void Mine_manager::GenerateOreGrid() {
  Google_Sheet();
  std::vector<int> field(size_t(kFieldSize) * kFieldSize);
  std::vector<float> noise(field.size());
  std::array<float, kFieldSize> xs, ys;
  for (Map_Seed& variant : Map_Seeds) {
    variant.Grid_informs.assign(size_t(gridsCountX) * size_t(gridsCountY), Grid_Inform{});
    std::fill(field.begin(), field.end(), 0);
    // Later layers overwrite earlier ones: a cell where layers 1 and 3 both pass their threshold
    // ends as 3, and one that no layer claims stays 0.
    for (int k = 1; k <= 4; k++) {
      SeededRandom rng(k < int(variant.Ore_Seed.size()) ? variant.Ore_Seed[k] : 0);
      // Both offsets come from one random sequence, so swapping the two draws would change the
      // field a seed produces.
      int ox = rng.Range(-100000, 100000);
      int oy = rng.Range(-100000, 100000);
      for (int i = 0; i < kFieldSize; i++) {
        xs[size_t(i)] = float(ox + i) / noiseScale;
        ys[size_t(i)] = float(oy + i) / noiseScale;
      }
      // Perlin at ((ox + x) / noiseScale, (oy + y) / noiseScale), x the outer index.
      noise::PerlinGrid(xs, ys, noise);
      for (size_t c = 0; c < field.size(); c++) {
        if (ConvertNoiseToOreIndex(noise[c], k)) field[c] = k;
      }
    }
    for (int j = 0; j < int(variant.Grid_informs.size()); j++) {
      Grid_Inform& g = variant.Grid_informs[j];
      g.width = gridWidth;
      g.cells.resize(size_t(gridWidth) * size_t(gridHeight));
      for (int a = 0; a < gridWidth; a++) {
        for (int b = 0; b < gridHeight; b++) {
          // Layout 10 is column 2, row 1 of the field, so its cell (3, 4) comes from (43, 24). The
          // field has y varying fastest, the layout x, and cells past the field's edge become 0.
          int fx = (j % 8) * 20 + a, fy = (j / 8) * 20 + b;
          g.cells[size_t(b) * size_t(gridWidth) + size_t(a)] =
              fx < kFieldSize && fy < kFieldSize ? field[size_t(fx) * kFieldSize + size_t(fy)] : 0;
        }
      }
    }
    variant.is_generated = true;
  }
}

// The table tiles in both directions: chunk (17, -1) reads entry [1][15]. XFlip and YFlip share
// the period, so the field repeats every 16 chunks.
int Mine_manager::Get_grid_inform_Num(Vec2Int GridPos) const {
  return grid_inform_Numfield[Mod16(GridPos.x)][Mod16(GridPos.y)];
}

// --- chunk streaming --------------------------------------------------------------------------

Vec2Int Mine_manager::ChunkOf(Vec3 world) {
  // Rounded down, not towards zero: x = -3 gives chunk -1, whereas truncation would merge the
  // chunks on both sides of 0.
  return {int(std::floor(world.x / kChunkWorldSize)), int(std::floor(world.z / kChunkWorldSize))};
}

void Mine_manager::FixedUpdate() {
  if (!gamemanager || gamemanager->gameMode != GameMode::Mine || !gamemanager->is_gaming) return;
  Vec2Int pos = ChunkOf(player_trans->position());
  if (pos != Origin_PlayerGrid) Grid_Move(Origin_PlayerGrid, pos);
}

// A step from (0, 0) to (1, 0) frees the five chunks at x = -2 and fills five cells at x = 3.
// Cells inside the old square are taken as already filled, so origin has to be the centre the
// square was last built around.
void Mine_manager::Grid_Move(Vec2Int origin, Vec2Int newPos) {
  Origin_PlayerGrid = newPos;
  auto within = [](Vec2Int p, Vec2Int centre) {
    return std::abs(p.x - centre.x) <= 2 && std::abs(p.y - centre.y) <= 2;
  };
  // Chunks that left the square go back to the pool, in list order. One that the same move
  // refills stays active throughout: nothing in a chunk has an enable hook or a routine, so going
  // out and back in would only walk its 800 objects twice more. The rest are put out after the
  // refills.
  size_t keep = 0;
  for (size_t i = 0; i < Spawned_Grid.size(); i++) {
    Ore_Grid* chunk = Spawned_Grid[i];
    if (within(chunk->GridNum, newPos)) {
      Spawned_Grid[keep++] = chunk;
    } else {
      NonSpawned_Grid.push_back(chunk);
    }
  }
  // Cut to the kept chunks before the refills, since Place appends to this list and a later cut
  // would drop the new ones.
  Spawned_Grid.resize(keep);
  for (int i = -2; i <= 2; i++) {
    for (int j = -2; j <= 2; j++) {
      Vec2Int p = newPos + Vec2Int{i, j};
      if (!within(p, origin)) Grid_Spawn(p);
    }
  }
  for (Ore_Grid* chunk : NonSpawned_Grid) chunk->gameObject()->SetActive(false);
}

// Takes the longest waiting chunk from the front of the pool. With no free chunk or no variant it
// returns and the cell stays bare, so a full square needs 25 chunks.
template <bool kEmpty>
void Mine_manager::Place(Vec2Int GridNum) {
  if (NonSpawned_Grid.empty() || Map_Seeds.empty()) return;
  Ore_Grid* chunk = NonSpawned_Grid.front();
  const Grid_Inform& layout = Map_Seeds[Seed_index].Grid_informs[Get_grid_inform_Num(GridNum)];
  if constexpr (kEmpty) {
    chunk->EmptyGrid_Spawn(Stage_num * 3, GridNum, layout);
  } else {
    chunk->Grid_reload(Stage_num * 3, GridNum, layout);
  }
  NonSpawned_Grid.erase(NonSpawned_Grid.begin());
  Spawned_Grid.push_back(chunk);
  // The ores' colliders follow them now, while the chunk is still in the cache: the next query
  // would bring them to the same bounds, in the same order, from farther memory.
  scene().physics().SyncTransforms();
}

void Mine_manager::Grid_Spawn(Vec2Int GridNum) { Place<false>(GridNum); }
void Mine_manager::EmptyGrid_Spawn(Vec2Int GridNum) { Place<true>(GridNum); }

void Mine_manager::GenerateCubesAroundPlayer() {
  EngineRandom& rng = scene().random();
  int a = rng.Range(-5, 5);
  int b = rng.Range(-5, 5);
  Vec3 start = Spawn_trans->position() + Vec3(10.f * a, 0.f, 10.f * b);
  Registry(*this).player->Warp(start);
  // Recorded now, so the next FixedUpdate does not mistake the warp for a border crossing.
  Origin_PlayerGrid = ChunkOf(start);
  for (int i = -2; i <= 2; i++) {
    for (int j = -2; j <= 2; j++) {
      Vec2Int p = Origin_PlayerGrid + Vec2Int{i, j};
      // The player starts in the centre chunk, which therefore shows just the cells listed in its
      // Empty_Grid_inform.
      if (i == 0 && j == 0) {
        EmptyGrid_Spawn(p);
      } else {
        Grid_Spawn(p);
      }
    }
  }
}

void Mine_manager::Grid_Destroy() {
  for (Ore_Grid* chunk : Spawned_Grid) chunk->gameObject()->SetActive(false);
  for (Ore_Grid* chunk : Spawned_Grid) NonSpawned_Grid.push_back(chunk);
  Spawned_Grid.clear();
}

// --- collection --------------------------------------------------------------------------------

void Mine_manager::SamplePanel_Open() {
  // Ore::Die raises Ore_Accum without touching the tiles, so they are brought up to date when the
  // panel opens.
  for (int n = 0; n < int(OreSample_list.size()); n++) {
    OreSample_list[n]->Value_Reload(Ore_Accum[n], OreAccumBonus_Get[n]);
  }
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Collection);
}

void Mine_manager::SamplePanel_reload(int num) {
  if (SamplePanel_obj) SamplePanel_obj->SetActive(true);
  for (Image* img : SampleOre_img) img->sprite = Ore_sprites[num];
  if (Health_txt) Health_txt->SetText(Gamemanager::BigNumber_change(Health_Balance[num]));
  if (Gold_txt) Gold_txt->SetText(Gamemanager::BigNumber_change(Gold_Balance[num]));
  if (Name_txt) Name_txt->SetText(Ore_name[num]);
  if (Num_txt) Num_txt->SetText(std::to_string(num));
  if (Accum_txt) Accum_txt->SetText("채광 개수 : " + std::to_string(Ore_Accum[num]));
}

void Mine_manager::Bonus_Get(int num) {
  // A count of 999 or a bonus already taken ends here, so a second claim for the same kind pays
  // nothing.
  if (Ore_Accum[num] < kCollectionGoal || OreAccumBonus_Get[num]) return;
  OreAccumBonus_Get[num] = true;
  OreSample_list[num]->Value_Reload(Ore_Accum[num], true);
  gamemanager->Get_Dia(kCollectionBonus);
  Registry(*this).ui_m->Alert("<sprite=1>" + std::to_string(kCollectionBonus) +
                              "개 획득하였습니다.");
}

// --- mines -------------------------------------------------------------------------------------

void Mine_manager::First_reload() {
  // Mine 0 keeps its stored requirement. Mine 1 spawns kinds 3 to 7 and derives its requirement
  // from the health of kind 4, while its name below comes from kind 7, the highest it holds.
  for (int j = 1; j < int(Mine_Balance.size()); j++) {
    Mine_Balance[j] = Health_Balance[size_t(3 * j + 1)].ToPrecision(2);
  }
  for (int j = 0; j < int(Mine_name.size()); j++)
    Mine_name[j] = Ore_name[size_t(3 * j + 4)] + " 광산";
  // Last, because the cards turn the names and requirements filled above into label text.
  for (int j = 0; j < int(Mine_cards.size()); j++) Mine_cards[j]->First_reload(j);
}

void Mine_manager::Game_Enter(int StageNum) {
  // The previous run's chunks go back first, so the pool can fill the new square. Variant and
  // stage must be set before GenerateCubesAroundPlayer, which reads both through Place.
  Grid_Destroy();
  Seed_index = scene().random().Range(0, int(Map_Seeds.size()));
  Stage_num = StageNum;
  gamemanager = Registry(*this).gamemanager;
  gamemanager->is_gaming = true;
  gamemanager->GameMode_Change(GameMode::Mine);
  GenerateCubesAroundPlayer();
  if (MineName_txt) MineName_txt->SetText(Mine_name[StageNum]);
  Registry(*this).ui_m->Popup_Close();
  Card_reload();
}

bool Mine_manager::Is_EnterAble(int num) const {
  return Registry(*this).gamemanager->Power >= Mine_Balance[num];
}

void Mine_manager::Card_reload() {
  for (Mine_Card* card : Mine_cards) card->Value_reload();
}

void Mine_manager::MinePanel_Open() {
  // A mine whose requirement the power has reached since the last entry must show as open:
  // otherwise no mine past the current one could ever be entered without leaving the mode.
  Card_reload();
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::MineSelect);
}
void Mine_manager::MinePanel_Close() {
  Registry(*this).ui_m->ClosePopup(GameMode::Mine, popup::MineSelect);
}

void Mine_manager::Balance_reload(int kinds, std::vector<BigNumber>& health,
                                  std::vector<BigNumber>& gold) {
  // Kind 0 is fixed at 100 and 50, even when kinds is 0 or less. Each further kind builds on the
  // rounded value before it: health doubles to 200 and 400, gold grows to 80, then to 128 before
  // rounding.
  health.assign(size_t(std::max(kinds, 1)), BigNumber(100));
  gold.assign(health.size(), BigNumber(50));
  const BigNumber two(2);
  const BigNumber gold_step(1.6);
  for (size_t i = 1; i < health.size(); i++) {
    health[i] = (health[i - 1] * two).ToPrecision(2).ToPrecision(5);
    BigNumber g = (gold[i - 1] * gold_step).ToPrecision(2);
    g.DiscardDecimal();
    gold[i] = g;
  }
}

// --- Ore_Grid ----------------------------------------------------------------------------------

void Ore_Grid::Awake() {
  kept_.assign(size_t(gridWidth) * size_t(gridHeight), false);
  Grid_Ores.assign(size_t(gridWidth), std::vector<Ore*>(size_t(gridHeight), nullptr));
  // Grid_Ores is a second view of the same blocks: with a width of 20, Ores[43] is
  // Grid_Ores[3][2].
  for (int j = 0; j < gridHeight; j++) {
    for (int i = 0; i < gridWidth; i++) {
      Grid_Ores[i][j] = Ores[size_t(gridWidth) * size_t(j) + size_t(i)];
    }
  }
}

// Positions 8 to 15 of each 16 mirror x, and 0 to 7 mirror y. Chunk (0, 0) thus mirrors y alone
// and chunk (-1, -1) x alone.
bool Ore_Grid::XFlip(Vec2Int pos) { return Mod16(pos.x) >= 8; }
bool Ore_Grid::YFlip(Vec2Int pos) { return Mod16(pos.y) < 8; }

void Ore_Grid::PlaceAt(Vec2Int Grid_Pos) {
  GridNum = Grid_Pos;
  transform().SetLocalPosition(
      Vec3(float(kChunkWorldSize * Grid_Pos.x), 0.f, float(kChunkWorldSize * Grid_Pos.y)));
}

void Ore_Grid::Grid_reload(int StartOreNum, Vec2Int Grid_Pos, const Grid_Inform& Noiseinform) {
  mine_m = Registry(*this).mine_m;
  // Placed before it is filled, and filled in the order of its children: a chunk that the same
  // move took out of the square is still active, and its ores then reach the physics grid in the
  // same order as those of a chunk that was put out.
  PlaceAt(Grid_Pos);
  GenerateOreGrid(StartOreNum, Noiseinform, XFlip(Grid_Pos), YFlip(Grid_Pos));
  gameObject()->SetActive(true);
}

void Ore_Grid::EmptyGrid_Spawn(int StartOreNum, Vec2Int Grid_Pos, const Grid_Inform& Noiseinform) {
  // The full fill comes first because Init switches each ore on; the last loop then switches off
  // those not kept. They return at the chunk's next fill.
  Grid_reload(StartOreNum, Grid_Pos, Noiseinform);
  // The kept cells marked in a table first: each cell is then looked up, not searched for.
  std::fill(kept_.begin(), kept_.end(), false);
  for (Vec2Int c : Empty_Grid_inform) {
    if (c.x >= 0 && c.x < gridWidth && c.y >= 0 && c.y < gridHeight) kept_[Cell(c.x, c.y)] = true;
  }
  for (int i = 0; i < gridWidth; i++) {
    for (int j = 0; j < gridHeight; j++)
      Grid_Ores[i][j]->gameObject()->SetActive(kept_[Cell(i, j)]);
  }
}

void Ore_Grid::GenerateOreGrid(int StartOreNum, const Grid_Inform& Noiseinform, bool X_Flip,
                               bool Y_Flip) {
  const auto& health = mine_m->Health_Balance;
  const auto& gold = mine_m->Gold_Balance;
  for (int y = 0; y < gridHeight; y++) {
    for (int x = 0; x < gridWidth; x++) {
      // When mirrored, block 0 reads layout cell 19; the block itself does not move. In mine 2 the
      // start is 6, so offset 3 means kind 9, and both tables must reach kind 10.
      int k = StartOreNum + Noiseinform.Grid_Ore_informs(X_Flip ? 19 - x : x, Y_Flip ? 19 - y : y);
      Ores[size_t(y) * size_t(gridWidth) + size_t(x)]->Init(k, health[size_t(k)], gold[size_t(k)]);
    }
  }
}
