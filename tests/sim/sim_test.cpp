// The balance lab's bots on the real game: what they write is what the games hold, and a game's
// figures follow from its strategy and seed alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/temp_dir.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "modes/monster_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "sim/sweep.h"
#include "world/mine_manager.h"

namespace {

constexpr int kMinutes = 12;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// The figure of `column` in the last line of a CSV file.
std::string LastValue(const std::filesystem::path& file, const std::string& column) {
  std::ifstream in(file);
  std::string header, line, last;
  std::getline(in, header);
  while (std::getline(in, line)) last = line;
  std::vector<std::string> names = Split(header), values = Split(last);
  for (size_t i = 0; i < names.size() && i < values.size(); i++)
    if (names[i] == column) return values[i];
  return "missing column " + column;
}

struct BotCase {
  const char* strategy;
  uint64_t seed;
};

void PrintTo(const BotCase& c, std::ostream* os) { *os << c.strategy << " seed " << c.seed; }

class BotGame : public ::testing::TestWithParam<BotCase> {};

// A bot plays, its results go to disk, and each figure written is the game's own at the end.
TEST_P(BotGame, WrittenFiguresAreTheGamesOwn) {
  const sim::Strategy* strategy = sim::FindStrategy(GetParam().strategy);
  ASSERT_NE(strategy, nullptr);
  test_support::TempDir data, out;
  std::string error;
  std::unique_ptr<Session> session =
      Session::Create(SessionOptions{.data_dir = data.path(), .seed = GetParam().seed}, error);
  ASSERT_TRUE(session) << error;
  sim::Bot bot(std::move(session), *strategy);
  bot.Play(kMinutes);
  GameScene& g = bot.game();
  Gamemanager& gm = *g.registry.gamemanager;

  sim::RunResult run;
  run.strategy = strategy->name;
  run.seed = GetParam().seed;
  run.samples = bot.samples();
  ASSERT_EQ(run.samples.size(), size_t(kMinutes));
  ASSERT_TRUE(sim::WriteResults({}, {run}, out.path(), error)) << error;
  const std::filesystem::path csv =
      out.path() / "runs" / (strategy->name + "-" + std::to_string(run.seed) + ".csv");
  const std::filesystem::path summary = out.path() / "summary.csv";

  EXPECT_EQ(LastValue(csv, "minute"), std::to_string(kMinutes));
  for (const auto& file : {csv, summary}) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(LastValue(file, "gold"), sim::Number(gm.Gold.ToDouble()));
    EXPECT_EQ(LastValue(file, "ruby"), sim::Number(gm.Ruby.ToDouble()));
    EXPECT_EQ(LastValue(file, "all_gold"), sim::Number(gm.ALL_Accum_Gold.ToDouble()));
    EXPECT_EQ(LastValue(file, "power"), sim::Number(gm.Power.ToDouble()));
    EXPECT_EQ(LastValue(file, "dia"), std::to_string(gm.Dia));
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(LastValue(file, "upgrade" + std::to_string(i)),
                std::to_string(g.registry.upgrade_m->Upgrade_list[size_t(i)].Lv));
    }
    EXPECT_EQ(LastValue(file, "weapon_lv"),
              std::to_string(
                  g.registry.weapon_m->weapons[size_t(std::stoi(LastValue(file, "weapon")))].Lv));
    EXPECT_EQ(LastValue(file, "boss_cleared"), std::to_string(g.registry.monster_m->Max_Clear_Lv));
    EXPECT_EQ(LastValue(file, "rebirths"), std::to_string(bot.rebirths()));
    EXPECT_GE(std::stoi(LastValue(file, "mine")), g.registry.mine_m->Stage_num);
  }
  // Every ore broken in the run is counted once, in the minute it broke.
  int ores_now = 0, counted = 0;
  for (int n : g.registry.mine_m->Ore_Accum) ores_now += n;
  for (const sim::Sample& s : run.samples) counted += s.ores;
  EXPECT_EQ(counted, ores_now);
  EXPECT_EQ(LastValue(summary, "ores"), std::to_string(counted));

  // The bot played: it broke ores, earned and spent gold and went deeper than the first mine.
  EXPECT_GT(counted, 100);
  EXPECT_GT(g.registry.upgrade_m->Upgrade_list[0].Lv, 10);
  EXPECT_GE(std::stoi(LastValue(csv, "mine")), 1);
  if (strategy->rebirth_ratio > 0) {
    EXPECT_GE(bot.rebirths(), 1) << "the payout passes its threshold within minutes";
    EXPECT_GT(gm.ALL_Accum_Ruby, BigNumber(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Strategies, BotGame,
                         ::testing::Values(BotCase{"greedy", 5}, BotCase{"rebirth", 6},
                                           BotCase{"casual", 7}, BotCase{"careless", 8}),
                         [](const auto& info) { return std::string(info.param.strategy); });

std::string Csv(const std::vector<sim::RunResult>& results) {
  std::string text;
  for (const sim::RunResult& r : results) {
    text += sim::SummaryRow(r) + "\n";
    for (const sim::Sample& s : r.samples) text += sim::SampleRow(s) + "\n";
  }
  return text;
}

// The same games on one thread and on three give the same figures, row for row; another seed
// gives another game.
TEST(Sweep, ResultsDependOnlyOnStrategyAndSeed) {
  sim::SweepOptions o;
  o.strategies = {sim::FindStrategy("challenge"), sim::FindStrategy("drones")};
  o.first_seed = 3;
  o.last_seed = 4;
  o.hours = 0.1;
  test_support::TempDir scratch;
  o.threads = 1;
  const std::vector<sim::RunResult> one = sim::RunSweep(o, scratch.path());
  o.threads = 3;
  const std::vector<sim::RunResult> three = sim::RunSweep(o, scratch.path());
  ASSERT_EQ(one.size(), 4u);
  for (const sim::RunResult& r : one) {
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.samples.size(), 6u);
  }
  EXPECT_EQ(one[0].strategy, "challenge");
  EXPECT_EQ(one[0].seed, 3u);
  EXPECT_EQ(one[3].strategy, "drones");
  EXPECT_EQ(one[3].seed, 4u);
  EXPECT_EQ(Csv(one), Csv(three));
  EXPECT_NE(Csv({one[0]}).substr(Csv({one[0]}).find('\n')),
            Csv({one[1]}).substr(Csv({one[1]}).find('\n')));
  // Each game's directory is gone with its game.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

  // What there is to reach comes from the game itself.
  test_support::TempDir out;
  std::string error;
  ASSERT_TRUE(sim::WriteResults(o, one, out.path(), error)) << error;
  std::unique_ptr<Session> game =
      Session::Create(SessionOptions{.data_dir = scratch.path(), .seed = 1}, error);
  ASSERT_TRUE(game) << error;
  EXPECT_EQ(LastValue(out.path() / "game.csv", "mines"),
            std::to_string(game->game().registry.mine_m->Mine_Balance.size()));
  EXPECT_EQ(LastValue(out.path() / "game.csv", "weapons"),
            std::to_string(game->game().registry.weapon_m->weapons.size()));
  EXPECT_EQ(LastValue(out.path() / "game.csv", "boss_stages"),
            std::to_string(Monster_manager::kLastStage + 1));
}

TEST(Sweep, AGameThatCannotStartSaysWhy) {
  test_support::TempDir dir;
  // A data directory that is a file cannot hold saves.
  std::ofstream(dir.path() / "file") << "x";
  sim::RunResult r = sim::PlayOne(*sim::FindStrategy("greedy"), 1, 1, sim::BotOptions{}.frame,
                                  dir.path() / "file");
  EXPECT_TRUE(r.samples.empty());
  EXPECT_NE(r.error.find("data directory"), std::string::npos) << r.error;
  // The reason has commas of its own: it is quoted, after as many fields as the header has.
  std::string row = sim::SummaryRow(r);
  size_t quote = row.find('"');
  ASSERT_NE(quote, std::string::npos) << row;
  EXPECT_EQ(Split(row.substr(0, quote)).size(), Split(sim::SummaryHeader()).size()) << row;
  EXPECT_EQ(row.substr(quote), '"' + r.error + '"');
}

}  // namespace
