// assets/content.json: a text is refused with a reason, or every value the game relies on is in
// range (finite, within its table, no overflow).
#include <cmath>

#include "fuzz_check.h"
#include "platform/amount_reader.h"
#include "platform/render.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "scene/content.h"

namespace {

// Both ends count as inside, so a volume of exactly 0 or 1 passes. NaN and the infinities fail
// whatever the bounds.
bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void CheckAmounts(const Content& c) {
  std::string error;
  for (const OreKind& o : c.ores) {
    // Health must be above zero while gold may be zero: an ore can be worth nothing, but it cannot
    // start without health.
    fuzz::Check(o.health.Sign() > 0 && o.gold.Sign() >= 0, "ore amount out of range");
    fuzz::Check(amount_reader::InBounds(o.health, error) && amount_reader::InBounds(o.gold, error),
                "ore amount beyond the bounds");
  }
  fuzz::Check(c.mine0_requirement.Sign() >= 0, "mine requirement below zero");
}

void CheckTables(const Content& c) {
  const int weapons = int(c.weapons.size());
  fuzz::Check(
      weapons >= 1 && c.new_game_selected_weapon >= 0 && c.new_game_selected_weapon < weapons,
      "selected weapon is not a weapon");
  // A level equal to kMaxLevel passes here, while an upgrade's max_lv further down must stay below
  // its table's size: with 10 entries the highest level accepted is 9.
  for (int lv : c.new_game_weapon_levels) {
    fuzz::Check(lv >= 0 && lv <= Weapon_manager::kMaxLevel, "new game level past the table");
  }
  for (size_t i = 0; i < c.upgrades.size(); i++) {
    // The upgrade at index 1 is measured against a table size of its own, so the order of
    // c.upgrades carries meaning. If the list is reordered, this index has to follow, or levels
    // are held to the wrong limit.
    const int table = i == 1 ? Upgrade_manager::kSpeedTableSize : Upgrade_manager::kTableSize;
    fuzz::Check(c.upgrades[i].max_lv >= 0 && c.upgrades[i].max_lv < table,
                "upgrade level past the table");
  }
  for (const InforceKind& k : c.inforce) {
    // The top level must itself be below the price count. With a count of zero, every
    // reinforcement kind fails, since max_lv may not be negative either.
    fuzz::Check(k.max_lv >= 0 && k.max_lv < c.inforce_price_count, "reinforcement past prices");
  }
  fuzz::Check(c.ores.size() >= 5 && c.percent.size() >= 5 && !c.variants.empty(), "field short");
  for (const std::vector<int>& seeds : c.variants) fuzz::Check(seeds.size() >= 5, "seeds short");
}

void CheckScalars(const Content& c) {
  for (const WeaponKind& w : c.weapons) {
    fuzz::Check(Within(w.attack_cool, 0.01, 100) && w.boom_range >= 1 && w.boom_range <= 100,
                "weapon out of range");
  }
  for (float p : c.percent) fuzz::Check(Within(p, 0, 1), "threshold out of range");
  for (int pool : c.pools) fuzz::Check(pool >= 1 && pool <= 1000, "pool size out of range");
  for (const TicketKind& t : c.tickets) fuzz::Check(Within(t.cool_max, 1, 86400), "ticket time");
  const int layers[] = {c.layers.ground, c.layers.player, c.layers.ore, c.layers.bullet,
                        c.layers.effect};
  // A 32-bit mask has bits 0 to 31, so 31 is the last layer that passes.
  for (int l : layers) fuzz::Check(l >= 0 && l < 32, "layer past the mask");
  fuzz::Check(Within(c.bullet_speed, 1, 1000) && Within(c.attack_length, 0.5, 100) &&
                  Within(c.player_radius, 0.05, 5) && Within(c.start_clearing_radius, 0, 15) &&
                  Within(c.bonus_cool_max, 1, 86400) && Within(c.sfx_volume, 0, 1),
              "setting out of range");
  const InfiniteRun& inf = c.infinite;
  // A column holds at least the 128 ores that clear it; the window needs nine columns.
  fuzz::Check(inf.ores() >= 128 && inf.column_pool >= 9 && Within(inf.time_limit, 5, 3600) &&
                  inf.spawn_x < 0.f && inf.result_pictures >= 1,
              "infinite setting out of range");
  // The range test on laser_scale stands before the division in the same && chain, so the divisor
  // is at least 0.5 by then. A beam of length 10 at scale 0.25 needs ceil(10 / 0.5) = 20
  // particles, and the same beam at scale 1 needs 5.
  const DroneCombat& d = c.drone_combat;
  // Target rays above the ores would meet nothing; the longest beam must fit its particles.
  fuzz::Check(Within(d.ray_height, 0.05, 0.95) && Within(d.bullet_speed, 1, 200) &&
                  Within(d.laser_scale, 0.25, 4) &&
                  std::ceil(d.laser_max_length / (2.0 * d.laser_scale)) <= Beam::kMaxParticles,
              "drone setting out of range");
  for (int l : {d.ray_layer, d.boom_layer}) fuzz::Check(l >= 0 && l < 32, "drone layer");
}

// A gold box cell must hold what one packing can place, and the window needs 25 cells.
void CheckGoldBox(const GoldBoxContent& gb) {
  static constexpr int kMostPlaced[] = {88, 6, 2};
  // The index ties kMostPlaced to box_pool, health and gold_value, so all four must list the box
  // kinds in the same order. For the first kind a pool of 87 fails, while 88 to 200 passes.
  for (size_t i = 0; i < 3; i++) {
    fuzz::Check(gb.box_pool[i] >= kMostPlaced[i] && gb.box_pool[i] <= 200, "box pool short");
    fuzz::Check(gb.health[i] >= 1 && gb.gold_value[i] >= 1, "box health or gold out of range");
  }
  fuzz::Check(gb.cell_pool >= 25 && Within(gb.time_limit, 5, 3600) &&
                  Within(gb.spawn_x, -10000, 10000) && Within(gb.spawn_z, -10000, 10000),
              "gold box setting out of range");
}

}  // namespace

// An input either is refused by ParseContent or goes through all four groups of checks. A broken
// rule aborts inside fuzz::Check, so reaching a return means that this input passed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<Content> c = ParseContent(std::string(fuzz::Text(data, size)), error);
  if (!c) {
    // The prefix is nine characters long, so a size above 9 demands at least one character of
    // reason after it.
    fuzz::Check(error.rfind("content: ", 0) == 0 && error.size() > 9, "refused without a reason");
    return 0;
  }
  CheckAmounts(*c);
  CheckTables(*c);
  CheckScalars(*c);
  CheckGoldBox(c->goldbox);
  return 0;
}
