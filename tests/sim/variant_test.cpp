// What-if variants: settings reach the game as its own content does, the game's own checks refuse
// a bad one before anything is played, and a variant's games depend only on what it sets.
#include "sim/variant.h"

#include <gtest/gtest.h>

#include <functional>

#include "../support/temp_dir.h"
#include "drones/drone_manager.h"
#include "drones/shop_manager.h"
#include "platform/resources.h"
#include "rewards/reward_manager.h"
#include "sim/sweep.h"
#include "world/mine_manager.h"

namespace {

std::vector<sim::Setting> Settings(std::initializer_list<const char*> lines) {
  std::vector<sim::Setting> out;
  for (const char* line : lines) {
    sim::Setting s;
    std::string error;
    EXPECT_TRUE(sim::ParseSetting(line, s, error)) << line << ": " << error;
    out.push_back(s);
  }
  return out;
}

// A game started on the assets with `settings` applied.
std::unique_ptr<Session> GameWith(const std::vector<sim::Setting>& settings,
                                  const test_support::TempDir& dir) {
  std::string error;
  EXPECT_TRUE(
      sim::WriteVariantAssets(resources::DefaultAssetDir(), settings, dir.path() / "assets", error))
      << error;
  std::unique_ptr<Session> s = Session::Create(
      SessionOptions{
          .data_dir = dir.path() / "data", .seed = 1, .asset_dir = dir.path() / "assets"},
      error);
  EXPECT_TRUE(s) << error;
  return s;
}

// Each setting shows where a player sees it: a price on its button, a drone's figure on its
// panel, the field's layout, the timed bonus's clock.
TEST(Variant, ASettingIsWhatThePlayerSees) {
  struct Case {
    const char* setting;
    std::function<void(GameScene&)> check;
  };
  const Case cases[] = {
      {"drone_shop.draw_prices[1] = 150",
       [](GameScene& g) {
         EXPECT_EQ(g.registry.shop_m->Draw_Price[1], 150);
         // The Epic draw of one, as its button reads.
         EXPECT_EQ(g.registry.shop_m->Price_txt[3]->text, "<sprite=1>150");
       }},
      {"Drone[5][3]=99",  // Cannon, grade 0, star 1: its damage
       [](GameScene& g) {
         EXPECT_EQ(g.registry.drone_m->DamageValue_return(Item_inform{Drone_type::Cannon, 0, 1}),
                   99);
       }},
      {"Grid_Numfield[2][7]=40",
       [](GameScene& g) { EXPECT_EQ(g.registry.mine_m->grid_inform_Numfield[7][2], 40); }},
      {"bonus_cool_max=30",
       [](GameScene& g) { EXPECT_EQ(g.registry.reward_m->Bonus_Cool_max, 30.f); }},
      {"ores[0].name=모래",
       [](GameScene& g) { EXPECT_EQ(g.registry.mine_m->Ore_name[0], "모래"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    test_support::TempDir dir;
    std::unique_ptr<Session> game = GameWith(Settings({c.setting}), dir);
    ASSERT_TRUE(game);
    c.check(game->game());
  }
}

// A value the game would refuse, or a path that names no value, stops the variant with the field
// named; the game's own assets are left as they are.
TEST(Variant, ABadSettingIsRefusedNamingTheField) {
  struct Case {
    const char* setting;
    const char* says;
  };
  const Case cases[] = {
      {"drone_shop.draw_prices[1]=0",
       "drone_shop.draw_prices[1]: must be a whole number between 1"},
      {"drone_shop.draw_prices[1]=1.5", "drone_shop.draw_prices[1]: must be a whole number"},
      {"ores[2].gold=-5", "ores[2].gold: must be an amount of 0 or more"},
      {"boss.time_limit=soon", "'soon' is not a JSON value"},
      {"boss.time_limit=\"90\"", "boss.time_limit: must be a finite number"},
      {"drone_shop.levels[1].percent[0]=0.5", "drone_shop.levels[1].percent: must sum to 1"},
      {"drone_shop.draw_price[1]=150", "'drone_shop' has no member 'draw_price'"},
      {"drone_shop.draw_prices[2]=150", "'drone_shop.draw_prices' has 2 entries"},
      {"boss.time_limit[0]=1", "'boss.time_limit' is not a list"},
      {"Drone[0][1]=0", "Drone[0][1]: the game refuses '0'"},
      {"Drone[2][0]=lots", "Drone[2][0]: the game refuses 'lots'"},
      {"Drone[15][0]=1", "Drone has rows [0] to [14]"},
      {"Drone[1]=1", "Drone[ROW][COLUMN]"},
      {"Grid_Numfield[3][4]=64", "Grid_Numfield[3][4]: the game refuses '64'"},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(sim::WriteVariantAssets(resources::DefaultAssetDir(), Settings({c.setting}),
                                         dir.path(), error))
        << c.setting;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.setting << " gave: " << error;
  }
  for (const char* line : {"nothing", "=3", "a..b=1", "a[x]=1", "[0]=1", "a[1=2"}) {
    sim::Setting s;
    std::string error;
    EXPECT_FALSE(sim::ParseSetting(line, s, error)) << line;
  }
}

TEST(Variant, AVariantsFileNamesItsMistakes) {
  std::vector<sim::Variant> v;
  std::string error;
  ASSERT_TRUE(sim::ParseVariants(
      "# two prices\n[base]\n\n[cheap-epic]  # half price\n  drone_shop.draw_prices[1] = 150\n"
      "boss.time_limit=90\n",
      v, error))
      << error;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].name, "base");
  EXPECT_TRUE(v[0].settings.empty());
  EXPECT_EQ(v[1].name, "cheap-epic");
  ASSERT_EQ(v[1].settings.size(), 2u);
  EXPECT_EQ(v[1].settings[0].path, "drone_shop.draw_prices[1]");
  EXPECT_EQ(v[1].settings[0].value, "150");
  const std::pair<const char*, const char*> bad[] = {
      {"x=1\n[a]\n", "line 1: a setting before the first [NAME]"},
      {"[a]\n[a]\n", "line 2: a second variant named 'a'"},
      {"[../up]\n", "line 1: a variant's name is [NAME]"},
      {"[.hidden]\n", "line 1: a variant's name"},
      {"[a]\nx\n", "line 2: bad setting 'x'"},
      {"# nothing\n", "no variants"},
  };
  for (const auto& [text, says] : bad) {
    EXPECT_FALSE(sim::ParseVariants(text, v, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << text << " gave: " << error;
  }
}

std::string Rows(const sim::RunResult& r) {
  std::string text = r.error;
  for (const sim::Sample& s : r.samples) text += sim::SampleRow(s) + "\n";
  return text;
}

// Variants over the same seeds: two that set the same are the same games, row for row, and a
// setting the bots meet (a bonus every 20 s) moves what they earn from it.
TEST(Variant, ASweepPlaysEachVariantOnTheSameSeeds) {
  sim::SweepOptions o;
  o.strategies = {sim::FindStrategy("greedy")};
  o.first_seed = 2;
  o.last_seed = 3;
  o.hours = 0.05;
  o.threads = 3;
  o.variants = {{"base", {}},
                {"fast", Settings({"bonus_cool_max=20"})},
                {"fast-again", Settings({"bonus_cool_max = 20"})}};
  test_support::TempDir scratch, out;
  std::string error;
  ASSERT_TRUE(sim::PrepareVariants(o, scratch.path(), error)) << error;
  const std::vector<sim::RunResult> r = sim::RunSweep(o, scratch.path());
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].variant, "base");
  EXPECT_EQ(r[2].variant, "fast");
  EXPECT_EQ(r[2].seed, 2u);
  for (int seed = 0; seed < 2; seed++) {
    EXPECT_EQ(Rows(r[2 + seed]), Rows(r[4 + seed])) << "seed " << seed + 2;
    EXPECT_NE(Rows(r[seed]), Rows(r[2 + seed])) << "seed " << seed + 2;
    const double base = r[seed].samples.back().earned.gold[sim::kFromBonuses];
    const double fast = r[2 + seed].samples.back().earned.gold[sim::kFromBonuses];
    EXPECT_GT(fast, base) << "seed " << seed + 2;
  }
  ASSERT_TRUE(sim::WriteResults(o, r, out.path(), error)) << error;
  EXPECT_EQ(storage::ReadFile(out.path() / "fast" / "settings.txt"), "bonus_cool_max=20\n");
  EXPECT_EQ(storage::ReadFile(out.path() / "base" / "settings.txt"), "");
  EXPECT_TRUE(std::filesystem::exists(out.path() / "fast-again" / "runs" / "greedy-3.csv"));

  // The whole sweep is refused before it plays, naming the variant and the field.
  o.variants.push_back({"broken", Settings({"bonus_cool_max=0"})});
  EXPECT_FALSE(sim::PrepareVariants(o, scratch.path(), error));
  EXPECT_NE(error.find("variant broken: --set: the game refuses the content: content: "
                       "bonus_cool_max: must be a finite number between 1 and 86400"),
            std::string::npos)
      << error;
}

}  // namespace
