// The mine: field variants with their 64 precomputed chunk layouts, the tiling table, the 5 x 5
// neighbourhood of pooled chunks that follows the player, the per-kind ore tables with the ore
// collection, and the mines as stages with their selection cards.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Ore_Grid;
class Ore_Sample;
class Mine_Card;

// One chunk layout: kind offsets 0..4 by cell (x, y).
struct Grid_Inform {
  std::vector<int> cells;  // width * height, x varying fastest
  int width = 20;
  int Grid_Ore_informs(int x, int y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Map_Seed {
  std::vector<int> Ore_Seed;  // entries 1..4 seed the noise field of each kind offset
  std::vector<Grid_Inform> Grid_informs;
  bool is_generated = false;
};

class Mine_manager : public Component {
 public:
  // --- field generation -----------------------------------------------------------------------
  std::vector<Map_Seed> Map_Seeds;
  std::array<std::array<int, 16>, 16> grid_inform_Numfield{};  // [field][line]
  std::vector<float> Percent{0.4f, 0.24f, 0.17f, 0.12f};
  float noiseScale = 100.f;
  int gridWidth = 20, gridHeight = 20;
  int gridsCountX = 8, gridsCountY = 8;
  int gridSize = 10;

  // --- chunk streaming --------------------------------------------------------------------------
  std::vector<Ore_Grid*> Spawned_Grid;
  std::vector<Ore_Grid*> NonSpawned_Grid;
  Vec2Int Origin_PlayerGrid;
  Transform* player_trans = nullptr;
  Transform* Spawn_trans = nullptr;
  int Stage_num = 0;
  int Seed_index = 0;

  // --- ores and the collection ----------------------------------------------------------------
  std::vector<std::string> Ore_name;
  std::vector<std::string> Ore_sprites;
  std::vector<BigNumber> Health_Balance;
  std::vector<BigNumber> Gold_Balance;
  std::vector<int> Ore_Accum;
  std::vector<bool> OreAccumBonus_Get;
  std::vector<Ore_Sample*> OreSample_list;
  GameObject* SamplePanel_obj = nullptr;
  TextLabel* Health_txt = nullptr;
  TextLabel* Gold_txt = nullptr;
  TextLabel* Name_txt = nullptr;
  TextLabel* Num_txt = nullptr;
  TextLabel* Accum_txt = nullptr;
  std::vector<Image*> SampleOre_img;

  // --- mines -----------------------------------------------------------------------------------
  std::vector<std::string> Mine_name;
  std::vector<BigNumber> Mine_Balance;
  std::vector<Mine_Card*> Mine_cards;
  TextLabel* MineName_txt = nullptr;
  Gamemanager* gamemanager = nullptr;

  static constexpr int kCollectionGoal = 1000;
  static constexpr int kCollectionBonus = 100;

  void Awake();
  void Start();
  void FixedUpdate();

  // Field generation.
  void GenerateOreGrid();
  void Google_Sheet();
  int Get_grid_inform_Num(Vec2Int GridPos) const;
  bool ConvertNoiseToOreIndex(float noise, int Ore_index) const {
    return noise < Percent[Ore_index];
  }
  // Parses a tiling table text into `table`; false when it lacks 16 lines of 16 integers.
  static bool ParseNumfield(const std::string& text, std::array<std::array<int, 16>, 16>& table);

  // Chunk streaming.
  void GenerateCubesAroundPlayer();
  void Grid_Move(Vec2Int origin, Vec2Int newPos);
  void Grid_Spawn(Vec2Int GridNum);
  void EmptyGrid_Spawn(Vec2Int GridNum);
  void Grid_Destroy();
  static Vec2Int ChunkOf(Vec3 world);

  // Collection.
  void SamplePanel_Open();
  void SamplePanel_reload(int num);
  void Bonus_Get(int num);

  // Mines.
  void First_reload();
  void Game_Enter(int StageNum);
  void Game_Exit() { Grid_Destroy(); }
  bool Is_EnterAble(int num) const;
  void Card_reload();
  void MinePanel_Open();
  void MinePanel_Close();

  // The authoring rule behind the stored per-kind tables.
  static void Balance_reload(int kinds, std::vector<BigNumber>& health,
                             std::vector<BigNumber>& gold);

 private:
  template <bool kEmpty>
  void Place(Vec2Int GridNum);
};

// One chunk: 20 x 20 ore blocks placed from a layout, mirrored by its position.
class Ore_Grid : public Component {
 public:
  Vec2Int GridNum;
  std::vector<class Ore*> Ores;                    // x index varying fastest
  std::vector<std::vector<class Ore*>> Grid_Ores;  // [x][y]
  Mine_manager* mine_m = nullptr;
  int gridWidth = 20, gridHeight = 20;
  std::vector<Vec2Int> Empty_Grid_inform;  // cells kept when this is a run's starting chunk

  void Awake();
  void Grid_reload(int StartOreNum, Vec2Int Grid_Pos, const Grid_Inform& Noiseinform);
  void EmptyGrid_Spawn(int StartOreNum, Vec2Int Grid_Pos, const Grid_Inform& Noiseinform);
  void GenerateOreGrid(int StartOreNum, const Grid_Inform& Noiseinform, bool X_Flip, bool Y_Flip);
  static bool XFlip(Vec2Int pos);
  static bool YFlip(Vec2Int pos);

 private:
  void PlaceAt(Vec2Int Grid_Pos);
  size_t Cell(int x, int y) const { return size_t(x) * size_t(gridHeight) + size_t(y); }

  std::vector<bool> kept_;  // Empty_Grid_inform as a table, [x * gridHeight + y]
};
