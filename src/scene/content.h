// The game's content numbers, read from assets/content.json: ore kinds and their tables, field
// variants, weapons, upgrade and reinforcement settings, pool sizes, layers and the like. The file
// is their one source: the parser refuses a missing key, so no field here has a value of its own.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "combat/polling_manager.h"
#include "platform/big_number.h"
#include "platform/math.h"

struct OreKind {
  std::string name;
  BigNumber health;
  BigNumber gold;
};

struct WeaponKind {
  std::string name;
  float attack_cool = 0.f;
  int boom_range = 0;
};

struct UpgradeKind {
  std::string name;
  int max_lv = 0;
};

struct InforceKind {
  std::string name;
  int max_lv = 0;
  std::string value_str;
};

struct TicketKind {
  int max = 0;
  float cool_max = 0.f;
};

// The Infinite mode's corridor and run.
struct InfiniteRun {
  float time_limit = 0.f;  // seconds of a run
  float spawn_x = 0.f;     // where the player starts, in front of column 0
  float spawn_z = 0.f;
  int column_pool = 0;         // column objects; nine are in play at once
  float ore_size = 0.f;        // edge of an ore block; a column is 8 units along x
  int rows = 0;                // ores across the corridor
  int result_pictures = 0;     // ore pictures on the end panel
  float camera_heading = 0.f;  // degrees: the camera looks down the corridor (+x)

  int along() const { return int(8.f / ore_size + 0.5f); }
  int ores() const { return along() * rows; }
  float width() const { return ore_size * float(rows); }
};

// A draw level of the drone shop: its label and the probability of each grade, by grade.
struct DrawLevel {
  std::string name;
  std::vector<float> percent;
};

struct DroneShop {
  std::array<int, 5> slot_prices{};  // dia to unlock each drone slot; slot 0 is open from the start
  std::array<int, 2> draw_prices{};  // dia for one draw: Normal, Epic
  std::array<DrawLevel, 2> levels;   // Normal, Epic
};

struct Layers {
  int ground = 0, player = 0, ore = 0, bullet = 0, effect = 0;
};

// The combat drones' scene data: their shots, target rays and beams.
struct DroneCombat {
  float bullet_speed = 0.f;   // world units a second
  float attack_length = 0.f;  // length of the target rays
  float ray_height = 0.f;     // the formation's height: target rays run through the ores
  float hover_height = 0.f;   // the models above the rays
  float laser_max_length = 0.f;
  float laser_hit_offset = 0.f;
  float laser_scale = 0.f;  // beam particles are 2 x scale long
  int ray_layer = 0;        // layers, by number
  int boom_layer = 0;
};

// The gold box run: its length, the boxes' gold weights and hits by size, where the player
// starts, and the pools of cells and of boxes per cell.
struct GoldBoxContent {
  float time_limit = 0.f;
  std::array<int, 3> gold_value{};  // by size - 1
  std::array<int, 3> health{};      // hits to destroy a box, by size - 1
  float spawn_x = 0.f, spawn_z = 0.f;
  int cell_pool = 0;
  std::array<int, 3> box_pool{};  // boxes of each size in every cell, by size - 1
};

// The boss stages: the run's clock and wave interval, the record of a new game, the stages the
// picker offers, and the arena: where the player and the boss stand and how many minions wait.
struct BossContent {
  float time_limit = 0.f;
  float spawn_cool = 0.f;
  int new_game_max_clear = 0;  // -1: no stage cleared
  int stages = 0;
  int minion_pool = 0;
  float player_z = 0.f, boss_z = 0.f;
  float arena_half_width = 0.f, arena_half_depth = 0.f;
  // The camera's eye and the point it looks at, from its rig halfway between the player and the
  // boss: higher and further back than in the other modes, so that both stay in view.
  Vec3 camera_eye{0.f}, camera_look{0.f};
};

// How long the interface's short-lived things stay and how many there are at once.
struct InterfaceContent {
  float alert_show_time = 0.f;  // seconds an alert is on screen
  float alert_hold_time = 0.f;  // of which it is shown whole, before fading out
  int floating_numbers = 0;     // floating numbers of each kind on screen at once
  // A number within this many world units of one still rising takes its place.
  float floating_takeover = 0.f;
};

struct Content {
  Layers layers;
  DroneCombat drone_combat;
  std::array<int, kObjectsTypeCount> pools{};  // by Objects_Type
  int pool(Objects_Type type) const { return pools[size_t(type)]; }
  int chunk_pool = 0;
  float bullet_speed = 0.f;
  float attack_length = 0.f;
  float player_radius = 0.f;
  std::vector<OreKind> ores;
  std::vector<float> percent;              // noise threshold per kind offset (entries 1..4 used)
  std::vector<std::vector<int>> variants;  // per field variant: its Ore_Seed list
  float start_clearing_radius = 0.f;       // cells of the starting chunk within it are cleared
  BigNumber mine0_requirement;
  std::vector<WeaponKind> weapons;
  std::vector<int> new_game_weapon_levels;
  int new_game_selected_weapon = 0;
  std::array<UpgradeKind, 3> upgrades;
  std::array<InforceKind, 6> inforce;
  int inforce_price_count = 0;
  DroneShop drone_shop;
  std::array<TicketKind, 3> tickets;  // Infinite, GoldBox, Boss
  InfiniteRun infinite;
  float bonus_cool_max = 0.f;
  GoldBoxContent goldbox;
  BossContent boss;
  float sfx_volume = 0.f;
  InterfaceContent interface;

  int mineCount() const { return ores.size() >= 5 ? int(ores.size() - 5) / 3 + 1 : 0; }
};

// Parses content JSON text; on failure returns nothing and says why in `error`.
std::optional<Content> ParseContent(const std::string& json_text, std::string& error);
// Reads content.json from the assets directory.
std::optional<Content> LoadContent(const std::filesystem::path& asset_dir, std::string& error);
