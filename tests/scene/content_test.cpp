// The content file is checked for type and range where each value is read: the shipped file
// passes, and each damaged value is refused with its place in the file named.
#include "scene/content.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "platform/resources.h"

namespace {

// Edits copies of the shipped content file and checks what ParseContent makes of them. Shipped
// keeps the parsed file, and ExpectNamed takes a table of damaged values, applies each to a fresh
// copy, turns that copy back into text and compares the resulting error with the row's. The tests
// supply the tables, split by the part of the file they damage; those that need whole texts,
// several faults at once or a sweep over the top-level members run their own loops. Everything a
// row does not replace keeps its shipped value, so rows whose limit comes from another member
// depend on the shipped data too.
const OrderedJson& Shipped() {
  // A function-local static is built on the first call and shared by later ones, so the file is
  // read and parsed once for all the tests. Callers get a const reference and have to copy it
  // before they damage anything.
  static const OrderedJson j =
      OrderedJson::parse(resources::LoadFile(resources::DefaultAssetDir(), "content.json").value());
  return j;
}

// The shipped file with one value replaced, and the error it must give.
struct DamagedValue {
  std::string at;  // a JSON pointer into the file
  // The JSON type counts as well as the amount: the text "0.5" is refused for attack_cool although
  // the number 0.5 lies within its range.
  OrderedJson value;
  // Written without the leading "content: ", which ExpectNamed adds before it compares the whole
  // message.
  std::string error;  // empty: accepted
};

// Rows are independent of each other, so they can be added or reordered freely. The checks are
// EXPECT rather than ASSERT, which lets the rows after a failing one still run.
void ExpectNamed(std::span<const DamagedValue> cases) {
  for (const DamagedValue& c : cases) {
    // All rows fail on the same few lines, so the trace is what tells which pointer and value were
    // being tried.
    SCOPED_TRACE(c.at + " = " + c.value.dump());
    // A full copy per row keeps one row's damage out of the next and leaves the shared document
    // untouched.
    OrderedJson j = Shipped();
    // Indexing a mutable document by pointer adds a missing member instead of failing. A misspelt
    // pointer in a row that expects acceptance would therefore leave the real value undamaged and
    // still pass, so pointers must name something the shipped file has.
    j[OrderedJson::json_pointer(c.at)] = c.value;
    std::string error;
    // The damaged copy goes in as text, so the parser's own handling of huge or odd numbers is
    // covered along with the range checks.
    std::optional<Content> content = ParseContent(j.dump(), error);
    if (c.error.empty()) {
      EXPECT_TRUE(content) << error;
    } else {
      EXPECT_FALSE(content);
      // The full text is compared, so changing a limit or a wording in the parser means changing
      // the rows that quote it.
      EXPECT_EQ(error, "content: " + c.error);
    }
  }
}

// The baseline for the other tests: each of their rows damages this same file, so when this one
// fails, look here first.
TEST(ContentTest, ShippedContentIsValid) {
  std::string error;
  std::optional<Content> c = ParseContent(Shipped().dump(), error);
  // ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(c) << error;
  // The selected_weapon row further down quotes 0 and 11 as its range, the indexes of these twelve
  // weapons.
  EXPECT_EQ(c->weapons.size(), 12u);
  // Looks at the last of the twelve entries, so the list was read to its end. The comparison
  // allows for the rounding of 0.27 to a float.
  EXPECT_FLOAT_EQ(c->weapons[11].attack_cool, 0.27f);
  EXPECT_EQ(c->ores.size(), 35u);
}

// Covers three kinds of refusal: a wrong type, a value outside its own range, and a value that is
// fine alone but clashes with another member. An example of the last is inforce[3].max_lv: 101 is
// within 0 to 10000, yet it is refused because inforce_price_count must be larger than every
// max_lv.
TEST(ContentTest, DamagedValuesAreNamed) {
  // Each row appends its own bounds to this text, and both ends are allowed: attack_cool takes 100
  // itself but refuses 0.001, below its minimum of 0.01.
  const std::string number = ": must be a finite number between ";
  const std::string whole = ": must be a whole number between ";
  // Some rows sit one step past a limit. 2147483648 would wrap to a valid negative seed if it were
  // narrowed to 32 bits before the check, while -2147483648 is the lowest seed and passes. The
  // column rows fit a count of rows * 8 / ore_size: 7 rows at the shipped size give 112, under the
  // minimum of 128, and 64 rows pass. The percent lists that miss 1 use halves and quarters, which
  // are exact in binary, so the sums in the messages come out as plain 0.75 and 1.25.
  const DamagedValue cases[] = {
      {"/weapons/2/attack_cool", 1e39, "weapons[2].attack_cool" + number + "0.01 and 100"},
      {"/weapons/2/attack_cool", 0.001, "weapons[2].attack_cool" + number + "0.01 and 100"},
      {"/weapons/2/attack_cool", "0.5", "weapons[2].attack_cool" + number + "0.01 and 100"},
      {"/weapons/2/attack_cool", 100, ""},
      {"/weapons/0/boom_range", 1e308, "weapons[0].boom_range" + whole + "1 and 100"},
      {"/weapons/0/boom_range", 2.5, "weapons[0].boom_range" + whole + "1 and 100"},
      {"/weapons/0/boom_range", 0, "weapons[0].boom_range" + whole + "1 and 100"},
      {"/weapons/0/boom_range", 18446744073709551615ull,
       "weapons[0].boom_range" + whole + "1 and 100"},
      {"/weapons/4/name", 4, "weapons[4].name: must be a text"},
      {"/weapons", OrderedJson::array(), "weapons: must be a list of 1 to 100 entries"},
      {"/layers/ore", 32, "layers.ore" + whole + "0 and 31"},
      {"/layers/ore", 1, "layers.ore: must differ from the other layers"},
      {"/pools/Drone_FX", 1000000000, "pools.Drone_FX" + whole + "1 and 1000"},
      {"/chunk_pool", 24, "chunk_pool" + whole + "25 and 100"},
      {"/bullet_speed", 0, "bullet_speed" + number + "1 and 1000"},
      {"/player_radius", nullptr, "player_radius" + number + "0.05 and 5"},
      {"/ores/3/health", "0", "ores[3].health: must be an amount above 0"},
      {"/ores/3/gold", "-5", "ores[3].gold: must be an amount of 0 or more"},
      {"/ores/3/gold", "0", ""},
      {"/ores/3/gold", "1e-2147483648", ""},
      {"/ores/3/gold", "0e-5000",
       "ores[3].gold: amount is held at too many digits (precision 5001, max 2000)"},
      {"/ores/3/gold", "five",
       "ores[3].gold: not a decimal amount with a 32-bit exponent (such as 1.5e30)"},
      {"/ores/3/gold", 5, "ores[3].gold: must be a text"},
      {"/ores/3", OrderedJson::object(), "ores[3].name: missing"},
      {"/ores", OrderedJson::array({Shipped()["ores"][0]}),
       "ores: must be a list of 5 to 1000 entries"},
      {"/field/percent/2", 1.5, "field.percent[2]" + number + "0 and 1"},
      {"/field/variants/1/seeds/3", 2147483648ll,
       "field.variants[1].seeds[3]" + whole + "-2147483648 and 2147483647"},
      {"/field/variants/1/seeds/3", -2147483648ll, ""},
      {"/field/start_clearing_radius", -1, "field.start_clearing_radius" + number + "0 and 15"},
      {"/mine0_requirement", "-1", "mine0_requirement: must be an amount of 0 or more"},
      {"/new_game/weapon_levels/0", 11, "new_game.weapon_levels[0]" + whole + "0 and 10"},
      {"/new_game/selected_weapon", 12, "new_game.selected_weapon" + whole + "0 and 11"},
      {"/upgrades/0/max_lv", 10001, "upgrades[0].max_lv" + whole + "0 and 10000"},
      {"/upgrades/1/max_lv", 501, "upgrades[1].max_lv" + whole + "0 and 500"},
      {"/upgrades/2", "speed", "upgrades[2]: must be an object"},
      {"/inforce/3/max_lv", 101,
       "inforce_price_count: must exceed every max_lv (inforce[3] has 101)"},
      {"/inforce/3/max_lv", 10001, "inforce[3].max_lv" + whole + "0 and 10000"},
      {"/inforce_price_count", 0, "inforce_price_count" + whole + "1 and 10001"},
      {"/drone_shop/slot_prices/4", -1, "drone_shop.slot_prices[4]" + whole + "1 and 2147483647"},
      {"/drone_shop/slot_prices/4", 0, "drone_shop.slot_prices[4]" + whole + "1 and 2147483647"},
      {"/drone_shop/slot_prices/0", 0, ""},
      {"/drone_shop/slot_prices", OrderedJson::array({0, 1, 2, 3}),
       "drone_shop.slot_prices: must be a list of 5 to 5 entries"},
      {"/drone_shop/draw_prices/1", 0, "drone_shop.draw_prices[1]" + whole + "1 and 85899345"},
      {"/drone_shop/draw_prices/1", 85899346,
       "drone_shop.draw_prices[1]" + whole + "1 and 85899345"},
      {"/drone_shop/levels/0/percent", OrderedJson::array({0.5, 0.25, 0.25}), ""},
      {"/drone_shop/levels/0/percent", OrderedJson::array({1}), ""},
      {"/drone_shop/levels/1/percent", OrderedJson::array({0.5, 0.25}),
       "drone_shop.levels[1].percent: must sum to 1 (sums to 0.75)"},
      {"/drone_shop/levels/1/percent", OrderedJson::array({0.5, 0.25, 0.5}),
       "drone_shop.levels[1].percent: must sum to 1 (sums to 1.25)"},
      {"/drone_shop/levels/1/percent", OrderedJson::array({0.2, 0.2, 0.2, 0.2, 0.1, 0.1}),
       "drone_shop.levels[1].percent: must be a list of 1 to 5 entries"},
      {"/drone_shop/levels/1/percent", OrderedJson::array(),
       "drone_shop.levels[1].percent: must be a list of 1 to 5 entries"},
      {"/drone_shop/levels/1/percent/0", -0.1,
       "drone_shop.levels[1].percent[0]" + number + "0 and 1"},
      {"/drone_shop/levels/1/name", 3, "drone_shop.levels[1].name: must be a text"},
      {"/drone_shop", OrderedJson::object(), "drone_shop.slot_prices: missing"},
      {"/tickets/1/max", 0, "tickets[1].max" + whole + "1 and 1000"},
      {"/tickets/1/cool_max", 1e39, "tickets[1].cool_max" + number + "1 and 86400"},
      {"/infinite/time_limit", 4, "infinite.time_limit" + number + "5 and 3600"},
      {"/infinite/column_pool", 8, "infinite.column_pool" + whole + "9 and 64"},
      {"/infinite/column_pool", 9, ""},
      {"/infinite/ore_size", 0.3, "infinite.ore_size: must divide 8 evenly"},
      {"/infinite/ore_size", 1, "infinite.rows: must give a column of 128 to 2048 ores (gives 64)"},
      {"/infinite/rows", 7, "infinite.rows: must give a column of 128 to 2048 ores (gives 112)"},
      {"/infinite/rows", 64, ""},
      {"/infinite/spawn/0", 0.5, "infinite.spawn[0]" + number + "-7 and -0.5"},
      {"/infinite/spawn/1", 1.7, "infinite.spawn[1]" + number + "-1.6 and 1.6"},
      {"/infinite/spawn", OrderedJson::array({-3}),
       "infinite.spawn: must be a list of 2 to 2 entries"},
      {"/infinite/result_pictures", 0, "infinite.result_pictures" + whole + "1 and 5"},
      {"/infinite", OrderedJson::object(), "infinite.time_limit: missing"},
      {"/bonus_cool_max", 0.5, "bonus_cool_max" + number + "1 and 86400"},
      {"/sfx_volume", 1.01, "sfx_volume" + number + "0 and 1"},
      {"/drone_combat/ray_height", 1.0, "drone_combat.ray_height" + number + "0.05 and 0.95"},
      {"/drone_combat/laser_max_length", 51,
       "drone_combat.laser_max_length" + number + "0.5 and 50"},
      {"/drone_combat/laser_scale", 0.1, "drone_combat.laser_scale" + number + "0.25 and 4"},
      {"/drone_combat/ray_layer", "ores",
       "drone_combat.ray_layer: must name a layer (ground, player, ore, bullet or effect)"},
      {"/drone_combat/boom_layer", 3, "drone_combat.boom_layer: must be a text"},
      {"/drone_combat/bullet_speed", 0, "drone_combat.bullet_speed" + number + "1 and 200"},
  };
  ExpectNamed(cases);
}

// Starts from whole texts, because replacing a value in the shipped file cannot produce an empty
// or cut-off document. The "{}" row also fixes that layers is the first missing member to be
// reported.
TEST(ContentTest, MissingMembersAndOtherShapesAreNamed) {
  const struct {
    std::string text;
    // Holds the complete message, prefix included, unlike the error of a DamagedValue. In the
    // first row the word appears twice: once as the prefix and once as the name of the document's
    // root.
    std::string error;
  } cases[] = {
      {"[]", "content: content: must be an object"},
      {"{}", "content: layers: missing"},
      {R"({"layers": 5})", "content: layers: must be an object"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseContent(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  EXPECT_FALSE(ParseContent("{", error));
  // rfind with position 0 tests for a prefix. The rest of the message is the JSON library's own
  // wording, which is left open here.
  EXPECT_EQ(error.rfind("content: [json.exception.parse_error", 0), 0u) << error;
}

// Reading goes on past a fault: what it reads after one must neither fault anew in a way that
// wins over the first nor step outside the values it was given.
TEST(ContentTest, TheFirstFaultIsNamedAndTheRestAreReadSafely) {
  // The fault that wins is the one the parser reads first, not the one listed first: the first row
  // damages boss.stages and then layers.ground, and layers.ground is named. In the last two rows a
  // list that other members are checked against is an object or empty, so reading on has to cope
  // without its entries.
  const struct {
    // Pointer and value pairs, all applied in order to the same copy before it is parsed once.
    std::vector<std::pair<std::string, OrderedJson>> damage;
    std::string error;
  } cases[] = {
      {{{"/boss/stages", 0}, {"/layers/ground", "x"}},
       "layers.ground: must be a whole number between 0 and 31"},
      {{{"/weapons/0/attack_cool", 0}, {"/boss", 7}},
       "weapons[0].attack_cool: must be a finite number between 0.01 and 100"},
      {{{"/weapons", OrderedJson::object()}, {"/new_game/selected_weapon", 3}},
       "weapons: must be a list of 1 to 100 entries"},
      {{{"/upgrades", OrderedJson::array()}, {"/inforce", "x"}},
       "upgrades: must be a list of 3 to 3 entries"},
  };
  for (const auto& c : cases) {
    OrderedJson j = Shipped();
    for (const auto& [at, value] : c.damage) j[OrderedJson::json_pointer(at)] = value;
    std::string error;
    EXPECT_FALSE(ParseContent(j.dump(), error));
    EXPECT_EQ(error, "content: " + c.error);
  }
  // Any member of any other shape is refused under its own name.
  const OrderedJson shapes[] = {7, "x", OrderedJson::array(), OrderedJson::object(), nullptr};
  // Walks the top-level members only; the tables cover the nested ones. Iterating over Shipped()
  // directly works because it returns a reference to a static, not a temporary.
  for (const auto& [key, value] : Shipped().items()) {
    for (const OrderedJson& shape : shapes) {
      // A shape of the member's own type could be a valid value, so it is skipped. Numbers need
      // the second test because the library gives signed, unsigned and floating numbers different
      // types: the 7 above is signed, while a 7 parsed from text is unsigned.
      if (shape.type() == value.type() || (shape.is_number() && value.is_number())) continue;
      OrderedJson j = Shipped();
      j[key] = shape;
      std::string error;
      EXPECT_FALSE(ParseContent(j.dump(), error)) << key << " = " << shape.dump();
      // Only the start is compared, because the fault may be named deeper inside: an empty object
      // for drone_shop is reported as drone_shop.slot_prices.
      EXPECT_EQ(error.rfind("content: " + key, 0), 0u)
          << key << " = " << shape.dump() << ": " << error;
    }
  }
}

TEST(ContentTest, GoldBoxValuesAreRangeChecked) {
  const std::string number = ": must be a finite number between ";
  const std::string whole = ": must be a whole number between ";
  // The minimum differs for each entry of box_pool, so every size has its own row one below it:
  // 87, 5 and 1.
  const DamagedValue cases[] = {
      {"/goldbox/time_limit", 4, "goldbox.time_limit" + number + "5 and 3600"},
      {"/goldbox/time_limit", 3600, ""},
      {"/goldbox/gold_value/2", 0, "goldbox.gold_value[2]" + whole + "1 and 1000000"},
      {"/goldbox/gold_value", OrderedJson::array({1, 4}),
       "goldbox.gold_value: must be a list of 3 to 3 entries"},
      {"/goldbox/health/0", 0, "goldbox.health[0]" + whole + "1 and 1000"},
      {"/goldbox/health/1", 1.5, "goldbox.health[1]" + whole + "1 and 1000"},
      // A packing can place 88, 6 and 2 boxes of sizes 1, 2 and 3 in one cell.
      {"/goldbox/box_pool/0", 87, "goldbox.box_pool[0]" + whole + "88 and 200"},
      {"/goldbox/box_pool/1", 5, "goldbox.box_pool[1]" + whole + "6 and 200"},
      {"/goldbox/box_pool/2", 1, "goldbox.box_pool[2]" + whole + "2 and 200"},
      {"/goldbox/box_pool/2", 3, ""},
      {"/goldbox/cell_pool", 24, "goldbox.cell_pool" + whole + "25 and 64"},
      {"/goldbox/spawn/x", "5", "goldbox.spawn.x" + number + "-10000 and 10000"},
      {"/goldbox/spawn", OrderedJson::object(), "goldbox.spawn.x: missing"},
      {"/goldbox", 1, "goldbox: must be an object"},
  };
  ExpectNamed(cases);
  std::string error;
  std::optional<Content> shipped = ParseContent(Shipped().dump(), error);
  ASSERT_TRUE(shipped) << error;
  // The shipped pools sit exactly at their minimums, so lowering any of them by one makes the file
  // invalid. The outer parentheses keep the macro from splitting its arguments at the commas.
  EXPECT_EQ(shipped->goldbox.box_pool, (std::array<int, 3>{88, 6, 2}));
}

TEST(ContentTest, BossValuesAreRangeChecked) {
  const std::string number = ": must be a finite number between ";
  const std::string whole = ": must be a whole number between ";
  // The two stage limits belong together: stage 48 uses ladder entry 49, the last of 50 counted
  // from 0, so the highest cleared stage is 48 and there can be at most 49 stages. The player_z
  // row is about type, since the number 0 would lie within -13 and 13.
  const DamagedValue cases[] = {
      {"/boss/time_limit", 4, "boss.time_limit" + number + "5 and 3600"},
      {"/boss/spawn_cool", 0, "boss.spawn_cool" + number + "0.1 and 600"},
      // -1 is "no stage cleared"; the boss of stage s uses ladder entry s + 1 of 50.
      {"/boss/new_game_max_clear", -2, "boss.new_game_max_clear" + whole + "-1 and 48"},
      {"/boss/new_game_max_clear", 48, ""},
      {"/boss/stages", 50, "boss.stages" + whole + "1 and 49"},
      {"/boss/stages", 0, "boss.stages" + whole + "1 and 49"},
      // The first wave alone is 28 minions.
      {"/boss/minion_pool", 27, "boss.minion_pool" + whole + "28 and 60"},
      {"/boss/minion_pool", 28, ""},
      {"/boss/arena/half_width", 5, "boss.arena.half_width" + number + "6 and 40"},
      // Player and boss stand inside the walls, which half_depth places.
      {"/boss/arena/boss_z", 13.5, "boss.arena.boss_z" + number + "-13 and 13"},
      {"/boss/arena/player_z", "0", "boss.arena.player_z" + number + "-13 and 13"},
      {"/boss/arena", OrderedJson::object(), "boss.arena.half_width: missing"},
      {"/boss", 1, "boss: must be an object"},
  };
  ExpectNamed(cases);
}

}  // namespace
