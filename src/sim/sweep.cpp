/*
 * Plays every variant, strategy and seed of a sweep on a pool of threads and writes the outcome as
 * CSV and text files. PrepareVariants must come first, with the same scratch folder as RunSweep,
 * because the games look for their changed assets at the path it wrote them to. RunSweep keeps all
 * results in memory, in job order, and WriteResults later sorts them into one folder per variant.
 * A game that fails carries its reason in its own result and does not stop the others.
 */
#include "sim/sweep.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <system_error>
#include <thread>

#include "modes/monster_manager.h"
#include "platform/resources.h"
#include "progression/weapon_manager.h"
#include "world/mine_manager.h"

namespace sim {

namespace {

// The sweep's variants: one without a name when it has none.
std::vector<Variant> VariantsOf(const SweepOptions& o) {
  return o.variants.empty() ? std::vector<Variant>{Variant{"", {}}} : o.variants;
}

// The sweep's settings come first and the variant's own after them; the written assets and
// settings.txt both get this same list.
std::vector<Setting> SettingsOf(const SweepOptions& o, const Variant& v) {
  std::vector<Setting> all = o.settings;
  all.insert(all.end(), v.settings.begin(), v.settings.end());
  return all;
}

// Where a variant's assets are: the game's own when nothing is set.
std::filesystem::path AssetsOf(const SweepOptions& o, const Variant& v,
                               const std::filesystem::path& scratch) {
  // An empty path stands for unchanged assets: PrepareVariants then writes nothing, and the
  // session is given the empty path as it is.
  if (SettingsOf(o, v).empty()) return {};
  return scratch / "assets" / (v.name.empty() ? "base" : v.name);
}

}  // namespace

RunResult PlayOne(const Strategy& strategy, uint64_t seed, int minutes, float frame,
                  const std::filesystem::path& data_dir, const std::filesystem::path& asset_dir) {
  RunResult r;
  r.strategy = strategy.name;
  r.seed = seed;
  std::string error;
  // One seed goes to both the session and the bot, so a game can be repeated from its seed with
  // the same strategy, frame and content.
  const SessionOptions options{.data_dir = data_dir, .seed = seed, .asset_dir = asset_dir};
  std::unique_ptr<Session> session = Session::Create(options, error);
  if (!session) {
    r.error = error;
    return r;
  }
  Bot bot(std::move(session), strategy, BotOptions{.frame = frame, .seed = seed});
  // Read before play starts, so these counts are filled in even when Play fails later. The stage
  // count is the last stage's number plus one, as stages count from 0.
  r.mines = int(bot.game().registry.mine_m->Mine_Balance.size());
  r.boss_stages = Monster_manager::kLastStage + 1;
  r.weapons = int(bot.game().registry.weapon_m->weapons.size());
  if (!bot.Play(minutes)) r.error = bot.error();
  // Taken after a failed Play too: the minutes played up to the failure stay in the result beside
  // its error.
  r.samples = bot.samples();
  return r;
}

bool PrepareVariants(const SweepOptions& o, const std::filesystem::path& scratch,
                     std::string& error) {
  for (const Variant& v : VariantsOf(o)) {
    const std::filesystem::path dir = AssetsOf(o, v, scratch);
    if (dir.empty()) continue;
    if (!WriteVariantAssets(resources::DefaultAssetDir(), SettingsOf(o, v), dir, error)) {
      if (!v.name.empty()) error = "variant " + v.name + ": " + error;
      return false;
    }
  }
  return true;
}

std::vector<RunResult> RunSweep(const SweepOptions& o, const std::filesystem::path& scratch) {
  struct Job {
    const Variant* variant;
    const Strategy* strategy;
    uint64_t seed;
  };
  // Must live until the threads are joined, as each job points into this vector.
  const std::vector<Variant> variants = VariantsOf(o);
  std::vector<Job> jobs;
  for (const Variant& v : variants)
    for (const Strategy* s : o.strategies)
      for (uint64_t seed = o.first_seed; seed <= o.last_seed; seed++) jobs.push_back({&v, s, seed});
  std::vector<RunResult> results(jobs.size());
  // Rounds to whole minutes: 1.51 hours are 90.6 minutes and play as 91.
  const int minutes = int(std::lround(o.hours * 60.0));
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to a single thread, and `results` has its full size already, so
    // the threads write to separate elements without a lock. The order of the results follows the
    // jobs, whichever game ends first.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      const Job& job = jobs[i];
      // A data folder for each combination keeps games running side by side out of each other's
      // saves. It is removed after its game, and a failed removal is ignored.
      std::filesystem::path dir =
          scratch / (job.variant->name + "-" + job.strategy->name + "-" + std::to_string(job.seed));
      results[i] = PlayOne(*job.strategy, job.seed, minutes, o.frame, dir,
                           AssetsOf(o, *job.variant, scratch));
      results[i].variant = job.variant->name;
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 8 threads means 7 started here.
  for (int t = 1; t < std::max(1, o.threads); t++) pool.emplace_back(work);
  work();
  // The workers use this function's locals by reference, so all must end before it returns.
  for (std::thread& t : pool) t.join();
  return results;
}

namespace {

// A CSV field that may hold commas or quotes.
std::string Quoted(const std::string& text) {
  std::string q = "\"";
  // Doubles inner quotes, as CSV readers expect: say "no" becomes "say ""no""".
  for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// The column order here must match SummaryRow, which writes its values by position.
std::string SummaryHeader() {
  return "strategy,seed,minutes,gold,ruby,dia,power,all_gold,upgrade0,upgrade1,upgrade2,weapon,"
         "weapon_lv,mine,rebirths,drones,boss_cleared,ores,infinite_runs,goldbox_runs,boss_runs,"
         "error";
}

std::string SummaryRow(const RunResult& r) {
  std::string row = r.strategy + "," + std::to_string(r.seed) + ",";
  // With no sample, the row still has all 22 columns: strategy, seed and 0 minutes, then 19 commas
  // that leave 18 fields empty and put the error in the last.
  if (r.samples.empty()) return row + "0" + std::string(19, ',') + Quoted(r.error);
  row += std::to_string(r.samples.back().minute) + ",";
  const Sample& s = r.samples.back();
  int drones = 0, ores = 0;
  for (int n : s.drones_by_grade) drones += n;
  // A sample's ores are those of its own minute, so they are summed over the run; the other
  // figures are taken from the last sample as they stand.
  for (const Sample& each : r.samples) ores += each.ores;
  for (double v : {s.gold, s.ruby}) row += Number(v) + ",";
  row += std::to_string(s.dia) + "," + Number(s.power) + "," + Number(s.all_gold);
  for (int v : {s.upgrade[0], s.upgrade[1], s.upgrade[2], s.weapon, s.weapon_lv, s.mine, s.rebirths,
                drones, s.boss_cleared, ores, s.infinite_runs, s.goldbox_runs, s.boss_runs})
    row += "," + std::to_string(v);
  return row + "," + (r.error.empty() ? "" : Quoted(r.error));
}

bool WriteResults(const SweepOptions& o, const std::vector<RunResult>& results,
                  const std::filesystem::path& dir, std::string& error) {
  auto write = [&error](const std::filesystem::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    // Closed before the test, since buffered text may reach the disk only now and a full disk
    // would show only here.
    f.close();
    if (!f) error = "cannot write '" + path.string() + "'";
    return bool(f);
  };
  // The variants in their file's order, the first being the baseline of a comparison.
  if (!o.variants.empty()) {
    std::string names;
    for (const Variant& v : o.variants) names += v.name + "\n";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!write(dir / "variants.txt", names)) return false;
  }
  for (const Variant& v : VariantsOf(o)) {
    const std::filesystem::path out = v.name.empty() ? dir : dir / v.name;
    std::error_code ec;
    std::filesystem::create_directories(out / "runs", ec);
    if (ec) {
      error = "cannot make '" + (out / "runs").string() + "': " + ec.message();
      return false;
    }
    std::string summary = SummaryHeader() + "\n";
    // The first game without an error supplies the counts for game.csv; when every game of the
    // variant failed, that file is not written.
    const RunResult* played = nullptr;
    for (const RunResult& r : results) {
      if (r.variant != v.name) continue;
      summary += SummaryRow(r) + "\n";
      std::string csv = SampleHeader() + "\n";
      for (const Sample& s : r.samples) csv += SampleRow(s) + "\n";
      // A failed game gets its file as well, with the header and whatever minutes it reached.
      if (!write(out / "runs" / (r.strategy + "-" + std::to_string(r.seed) + ".csv"), csv))
        return false;
      if (r.error.empty() && !played) played = &r;
    }
    if (!write(out / "summary.csv", summary) ||
        !write(out / "settings.txt", SettingsText(SettingsOf(o, v))))
      return false;
    if (played &&
        !write(out / "game.csv", "mines,boss_stages,weapons\n" + std::to_string(played->mines) +
                                     "," + std::to_string(played->boss_stages) + "," +
                                     std::to_string(played->weapons) + "\n"))
      return false;
  }
  return true;
}

}  // namespace sim
