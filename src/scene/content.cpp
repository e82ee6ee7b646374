#include "scene/content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "persistence/save_system.h"
#include "platform/amount_reader.h"
#include "platform/json.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"

namespace {

// Every value is checked for its type and range where it is read, and a bad one is named by its
// place in the file ("weapons[2].attack_cool: must be ..."). The ranges hold the shipped values
// with room to tune, and stop where the game code would overflow, divide by zero or stall.
//
// Reading goes on past a fault with in-range stand-ins (the range's low end, an empty list or
// text, a null value), so nothing after it can go wrong, and only the first fault is told.
struct Faults {
  bool any = false;
  std::string first;

  void Add(const std::string& where, const std::string& what) {
    if (any) return;
    any = true;
    first = where + ": " + what;
  }
};

const Json kNothing;  // what a missing or mistyped value reads as

std::string Shown(double limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", limit);
  return text;
}

// A value and its place in the file.
struct Field {
  const Json& j;
  std::string where;
  Faults* faults;

  void Fail(const std::string& what) const { faults->Add(where, what); }

  Field operator[](const char* key) const {
    const std::string at = where.empty() ? key : where + "." + key;
    if (!j.is_object()) {
      Fail("must be an object");
      return {kNothing, at, faults};
    }
    auto it = j.find(key);
    if (it == j.end()) {
      faults->Add(at, "missing");
      return {kNothing, at, faults};
    }
    return {*it, at, faults};
  }
  Field operator[](size_t i) const {
    std::string at = where + "[" + std::to_string(i) + "]";
    if (!j.is_array() || i >= j.size()) {
      faults->Add(at, "missing");
      return {kNothing, std::move(at), faults};
    }
    return {j[i], std::move(at), faults};
  }

  float Number(double lo, double hi) const {
    // Also refuses what the parser read as infinity.
    if (!j.is_number() || !(j.get<double>() >= lo && j.get<double>() <= hi)) {
      Fail("must be a finite number between " + Shown(lo) + " and " + Shown(hi));
      return static_cast<float>(lo);
    }
    return static_cast<float>(j.get<double>());
  }

  int Whole(int64_t lo, int64_t hi) const {
    // Integers past INT64_MAX are held unsigned; the others compare as signed.
    const bool fits =
        j.is_number_unsigned()
            ? hi >= 0 && j.get<uint64_t>() <= uint64_t(hi) && int64_t(j.get<uint64_t>()) >= lo
            : j.is_number_integer() && j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!fits) {
      Fail("must be a whole number between " + std::to_string(lo) + " and " + std::to_string(hi));
      return static_cast<int>(lo);
    }
    return static_cast<int>(j.get<int64_t>());
  }

  std::string Text() const {
    if (!j.is_string()) {
      Fail("must be a text");
      return {};
    }
    return j.get<std::string>();
  }

  // An amount as decimal text, zero or more (or more than zero when `positive`).
  BigNumber Amount(bool positive) const {
    std::string error;
    std::optional<BigNumber> v = amount_reader::FromText(Text(), error);
    if (!v) {
      Fail(error);
      return BigNumber(int64_t(0));
    }
    if (v->Sign() < 0 || (positive && v->IsZero())) {
      Fail(positive ? "must be an amount above 0" : "must be an amount of 0 or more");
    }
    return *v;
  }

  // The entry count of a list.
  size_t List(size_t lo, size_t hi) const {
    if (!j.is_array() || j.size() < lo || j.size() > hi) {
      Fail("must be a list of " + std::to_string(lo) + " to " + std::to_string(hi) + " entries");
      return 0;
    }
    return j.size();
  }
};

void ReadLayers(const Field& f, Layers& out) {
  // Layers are bits of a 32-bit mask, and each must be told from the others.
  static constexpr const char* kNames[] = {"ground", "player", "ore", "bullet", "effect"};
  int* const layers[] = {&out.ground, &out.player, &out.ore, &out.bullet, &out.effect};
  uint32_t used = 0;
  for (size_t i = 0; i < std::size(kNames); i++) {
    *layers[i] = f[kNames[i]].Whole(0, 31);
    if (used & (1u << *layers[i])) f[kNames[i]].Fail("must differ from the other layers");
    used |= 1u << *layers[i];
  }
}

void ReadWorld(const Field& f, Content& c) {
  ReadLayers(f["layers"], c.layers);
  for (const PoolKind& kind : kPoolKinds)
    c.pools[size_t(kind.type)] = f["pools"][kind.name].Whole(1, 1000);
  // The field streams a 5 x 5 window of chunks around the player.
  c.chunk_pool = f["chunk_pool"].Whole(25, 100);
  c.bullet_speed = f["bullet_speed"].Number(1, 1000);
  c.attack_length = f["attack_length"].Number(0.5, 100);
  c.player_radius = f["player_radius"].Number(0.05, 5);
}

// A layer given by its name in "layers".
int LayerNamed(const Field& f, const Layers& layers) {
  const std::string name = f.Text();
  const std::pair<const char*, int> named[] = {{"ground", layers.ground},
                                               {"player", layers.player},
                                               {"ore", layers.ore},
                                               {"bullet", layers.bullet},
                                               {"effect", layers.effect}};
  for (const auto& [n, layer] : named) {
    if (name == n) return layer;
  }
  f.Fail("must name a layer (ground, player, ore, bullet or effect)");
  return 0;
}

void ReadDroneCombat(const Field& f, Content& c) {
  DroneCombat& d = c.drone_combat;
  d.bullet_speed = f["bullet_speed"].Number(1, 200);
  d.attack_length = f["attack_length"].Number(0.5, 50);
  // Ores are one unit tall: rays above them meet nothing.
  d.ray_height = f["ray_height"].Number(0.05, 0.95);
  d.hover_height = f["hover_height"].Number(0, 5);
  d.laser_scale = f["laser_scale"].Number(0.25, 4);
  // The beam's particles live in fixed storage: its longest beam must fit.
  const double most = double(Beam::kMaxParticles) * 2.0 * d.laser_scale;
  d.laser_max_length = f["laser_max_length"].Number(0.5, std::min(50.0, most));
  d.laser_hit_offset = f["laser_hit_offset"].Number(0, 1);
  d.ray_layer = LayerNamed(f["ray_layer"], c.layers);
  d.boom_layer = LayerNamed(f["boom_layer"], c.layers);
}

void ReadOres(const Field& f, Content& c) {
  // Each kind has an entry in the save's lists, which are read up to their bound.
  const Field ores = f["ores"];
  const size_t kinds = ores.List(5, SaveData::kMaxListEntries);
  for (size_t i = 0; i < kinds; i++) {
    c.ores.push_back(
        {ores[i]["name"].Text(), ores[i]["health"].Amount(true), ores[i]["gold"].Amount(false)});
  }
  const Field field = f["field"];
  const Field percent = field["percent"];
  for (size_t i = 0, n = percent.List(5, 64); i < n; i++)
    c.percent.push_back(percent[i].Number(0, 1));
  // Every variant's field is generated at start-up.
  const Field variants = field["variants"];
  for (size_t i = 0, n = variants.List(1, 16); i < n; i++) {
    const Field seeds = variants[i]["seeds"];
    std::vector<int>& out = c.variants.emplace_back();
    for (size_t k = 0, m = seeds.List(5, 64); k < m; k++) {
      out.push_back(seeds[k].Whole(INT32_MIN, INT32_MAX));
    }
  }
  // A chunk is 20 cells across; 15 clears all of the starting one.
  c.start_clearing_radius = field["start_clearing_radius"].Number(0, 15);
  c.mine0_requirement = f["mine0_requirement"].Amount(false);
}

void ReadWeapons(const Field& f, Content& c) {
  const Field weapons = f["weapons"];
  for (size_t i = 0, n = weapons.List(1, 100); i < n; i++) {
    // An interval near zero fires every step; one far beyond the shipped 0.27 to 0.6 never does.
    // The blast size sets the blast radius and enters the power rating.
    c.weapons.push_back({weapons[i]["name"].Text(), weapons[i]["attack_cool"].Number(0.01, 100),
                         weapons[i]["boom_range"].Whole(1, 100)});
  }
  const Field ng = f["new_game"];
  const Field levels = ng["weapon_levels"];
  for (size_t i = 0, n = levels.List(0, c.weapons.size()); i < n; i++) {
    c.new_game_weapon_levels.push_back(levels[i].Whole(0, Weapon_manager::kMaxLevel));
  }
  c.new_game_selected_weapon = ng["selected_weapon"].Whole(0, int64_t(c.weapons.size()) - 1);
}

void ReadProgression(const Field& f, Content& c) {
  // Upgrade levels index the upgrade tables; the attack speed table is the shorter one.
  const Field upgrades = f["upgrades"];
  upgrades.List(c.upgrades.size(), c.upgrades.size());
  for (size_t i = 0; i < c.upgrades.size(); i++) {
    const int table = i == 1 ? Upgrade_manager::kSpeedTableSize : Upgrade_manager::kTableSize;
    c.upgrades[i] = {upgrades[i]["name"].Text(), upgrades[i]["max_lv"].Whole(0, table - 1)};
  }
  // Reinforcement values grow with the square of the level in an int.
  const Field inforce = f["inforce"];
  inforce.List(c.inforce.size(), c.inforce.size());
  for (size_t i = 0; i < c.inforce.size(); i++) {
    c.inforce[i] = {inforce[i]["name"].Text(), inforce[i]["max_lv"].Whole(0, 10000),
                    inforce[i]["value_str"].Text()};
  }
  c.inforce_price_count = f["inforce_price_count"].Whole(1, 10001);
  for (size_t i = 0; i < c.inforce.size(); i++) {
    if (c.inforce[i].max_lv >= c.inforce_price_count) {
      f["inforce_price_count"].Fail("must exceed every max_lv (inforce[" + std::to_string(i) +
                                    "] has " + std::to_string(c.inforce[i].max_lv) + ")");
    }
  }
}

void ReadDroneShop(const Field& f, DroneShop& out) {
  const Field slots = f["slot_prices"];
  slots.List(out.slot_prices.size(), out.slot_prices.size());
  // Slot 0 is open from the start, so its price is never paid.
  for (size_t i = 0; i < out.slot_prices.size(); i++)
    out.slot_prices[i] = slots[i].Whole(i == 0 ? 0 : 1, INT32_MAX);
  // The largest batch is 25 draws, and its cost is an int.
  const Field draws = f["draw_prices"];
  draws.List(out.draw_prices.size(), out.draw_prices.size());
  for (size_t i = 0; i < out.draw_prices.size(); i++)
    out.draw_prices[i] = draws[i].Whole(1, INT32_MAX / 25);
  // A draw takes the first grade whose running sum reaches a number from 0 to 1: a list that
  // falls short of 1 hands the rest to grade 0, one beyond it never reaches its last grades.
  const Field levels = f["levels"];
  levels.List(out.levels.size(), out.levels.size());
  for (size_t i = 0; i < out.levels.size(); i++) {
    const Field percent = levels[i]["percent"];
    DrawLevel& level = out.levels[i];
    level.name = levels[i]["name"].Text();
    double sum = 0;
    for (size_t g = 0, n = percent.List(1, 5); g < n; g++) {
      level.percent.push_back(percent[g].Number(0, 1));
      sum += level.percent.back();
    }
    if (sum < 1 - 1e-4 || sum > 1 + 1e-4) {
      percent.Fail("must sum to 1 (sums to " + Shown(sum) + ")");
    }
  }
}

void ReadTimers(const Field& f, Content& c) {
  constexpr double kDay = 86400;
  const Field tickets = f["tickets"];
  tickets.List(c.tickets.size(), c.tickets.size());
  for (size_t i = 0; i < c.tickets.size(); i++) {
    c.tickets[i] = {tickets[i]["max"].Whole(1, 1000), tickets[i]["cool_max"].Number(1, kDay)};
  }
  c.bonus_cool_max = f["bonus_cool_max"].Number(1, kDay);
  c.sfx_volume = f["sfx_volume"].Number(0, 1);
}

void ReadInterface(const Field& f, InterfaceContent& out) {
  out.alert_show_time = f["alert_show_time"].Number(0.5, 30);
  const Field hold = f["alert_hold_time"];
  out.alert_hold_time = hold.Number(0, 30);
  if (out.alert_hold_time > out.alert_show_time) hold.Fail("must not exceed alert_show_time");
  out.floating_numbers = f["floating_numbers"].Whole(1, FloatingText::kCapacity);
  out.floating_takeover = f["floating_takeover"].Number(0, 10);
}

void ReadInfinite(const Field& f, InfiniteRun& out) {
  out.time_limit = f["time_limit"].Number(5, 3600);
  // The window holds nine columns.
  out.column_pool = f["column_pool"].Whole(9, 64);
  // A column is 8 units along x, so the block edge must divide it; a column counts as cleared
  // after 128 destroyed ores, so it must hold at least that many.
  const Field size = f["ore_size"];
  out.ore_size = size.Number(0.25, 2);
  const float along = 8.f / out.ore_size;
  if (std::abs(along - std::round(along)) > 1e-3f) size.Fail("must divide 8 evenly");
  const Field rows = f["rows"];
  out.rows = rows.Whole(1, 64);
  if (out.ores() < 128 || out.ores() > 2048) {
    rows.Fail("must give a column of 128 to 2048 ores (gives " + std::to_string(out.ores()) + ")");
  }
  // The player starts on the entrance floor in front of column 0, inside the corridor.
  const Field spawn = f["spawn"];
  spawn.List(2, 2);
  out.spawn_x = spawn[size_t(0)].Number(-7, -0.5);
  const double half = out.width() * 0.5 - 0.4;
  out.spawn_z = spawn[size_t(1)].Number(-std::max(half, 0.0), std::max(half, 0.0));
  out.result_pictures = f["result_pictures"].Whole(1, 5);
  out.camera_heading = f["camera_heading"].Number(-360, 360);
}

void ReadGoldBox(const Field& f, GoldBoxContent& out) {
  out.time_limit = f["time_limit"].Number(5, 3600);
  // Box gold is a weight times the power's gold; a hit takes one point whatever the damage.
  const Field gold = f["gold_value"], health = f["health"], pools = f["box_pool"];
  gold.List(3, 3);
  health.List(3, 3);
  pools.List(3, 3);
  // The most boxes of each size one packing of a 10 x 10 cell can place: 2, 6 and 88.
  static constexpr int kMostPlaced[] = {88, 6, 2};
  for (size_t i = 0; i < 3; i++) {
    out.gold_value[i] = gold[i].Whole(1, 1000000);
    out.health[i] = health[i].Whole(1, 1000);
    out.box_pool[i] = pools[i].Whole(kMostPlaced[i], 200);
  }
  // The start cell is the one under the spawn point.
  out.spawn_x = f["spawn"]["x"].Number(-10000, 10000);
  out.spawn_z = f["spawn"]["z"].Number(-10000, 10000);
  // The window of cells in play is 5 x 5.
  out.cell_pool = f["cell_pool"].Whole(25, 64);
}

void ReadBoss(const Field& f, BossContent& out) {
  out.time_limit = f["time_limit"].Number(5, 3600);
  out.spawn_cool = f["spawn_cool"].Number(0.1, 600);
  // -1 is a new game's "no stage cleared"; the boss of stage s uses ladder entry s + 1 of 50.
  out.new_game_max_clear = f["new_game_max_clear"].Whole(-1, 48);
  out.stages = f["stages"].Whole(1, 49);
  // The first wave is 28 minions at once.
  out.minion_pool = f["minion_pool"].Whole(28, 60);
  const Field arena = f["arena"];
  out.arena_half_width = arena["half_width"].Number(6, 40);
  out.arena_half_depth = arena["half_depth"].Number(6, 40);
  // Both stand inside the arena's walls.
  out.player_z = arena["player_z"].Number(-out.arena_half_depth + 1, out.arena_half_depth - 1);
  out.boss_z = arena["boss_z"].Number(-out.arena_half_depth + 1, out.arena_half_depth - 1);
  const Field camera = f["camera"];
  auto point = [](const Field& v, double lo_y, double hi_y) {
    v.List(3, 3);
    return Vec3(float(v[size_t(0)].Number(-20, 20)), float(v[size_t(1)].Number(lo_y, hi_y)),
                float(v[size_t(2)].Number(-40, 20)));
  };
  // The eye looks down on the arena from above it.
  out.camera_eye = point(camera["eye"], 4, 60);
  out.camera_look = point(camera["look"], -5, 5);
  if (out.camera_look.y >= out.camera_eye.y) camera["look"].Fail("must lie below the eye");
}

Content Parse(const Json& j, Faults& faults) {
  const Field root{j, "", &faults};
  if (!j.is_object()) faults.Add("content", "must be an object");
  Content c;
  ReadWorld(root, c);
  ReadDroneCombat(root["drone_combat"], c);
  ReadOres(root, c);
  ReadWeapons(root, c);
  ReadProgression(root, c);
  ReadDroneShop(root["drone_shop"], c.drone_shop);
  ReadTimers(root, c);
  ReadInterface(root["interface"], c.interface);
  ReadInfinite(root["infinite"], c.infinite);
  ReadGoldBox(root["goldbox"], c.goldbox);
  ReadBoss(root["boss"], c.boss);
  return c;
}

// The parser's own tree builder, keeping the text of a syntax error instead of throwing it.
struct SyntaxErrorKept : nlohmann::detail::json_sax_dom_parser<Json> {
  std::string& message;

  SyntaxErrorKept(Json& root, std::string& m) : json_sax_dom_parser(root, false), message(m) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    message = e.what();
    return json_sax_dom_parser::parse_error(position, token, e);
  }
};

}  // namespace

std::optional<Content> ParseContent(const std::string& json_text, std::string& error) {
  Json root;
  std::string syntax_error;
  SyntaxErrorKept sax(root, syntax_error);
  if (!Json::sax_parse(json_text, &sax)) {
    error = "content: " + syntax_error;
    return std::nullopt;
  }
  Faults faults;
  Content c = Parse(root, faults);
  if (faults.any) {
    error = "content: " + faults.first;
    return std::nullopt;
  }
  return c;
}

std::optional<Content> LoadContent(const std::filesystem::path& asset_dir, std::string& error) {
  std::optional<std::string> text = resources::LoadFile(asset_dir, "content.json");
  if (!text) {
    error = "content: cannot read " + (asset_dir / "content.json").string();
    return std::nullopt;
  }
  return ParseContent(*text, error);
}
