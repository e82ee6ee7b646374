#include "score_ceiling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../support/failing_store.h"
#include "metrics.h"
#include "rank_index.h"
#include "score_code.h"
#include "services.h"

namespace vs_server {
namespace {

// The score code one step above `code`: the next amount the game can post.
int64_t NextCode(int64_t code) {
  return code < 99999 || code % 100000 < 99999 ? code + 1 : code + 100000 - 89999;
}

// The largest score code whose amount is at most 10^log10_gold (0 when none is).
int64_t CodeAtMost(double log10_gold) {
  if (log10_gold < 0) return 0;
  int64_t code = 0;
  if (log10_gold >= 5) {
    int64_t exponent = std::min<int64_t>(21474, int64_t(std::floor(log10_gold)) - 4);
    code = 10000 + 100000 * exponent;
  }
  // From the bottom of the right decade up, a step at a time in bigger strides first.
  for (int64_t stride = 10000; stride >= 1; stride /= 10)
    while (code % 100000 + stride <= 99999 && ScoreLog10(code + stride) <= log10_gold)
      code += stride;
  return code;
}

// Nothing at first, 100 gold by the first minute, 1000 by the second, a million by minute 62.
class Ceiling : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(table.Parse("# minutes gold\n\n0 0\n1 100\n2 1000\n62 1e6\n", error)) << error;
  }
  ScoreCeiling table;
};

TEST_F(Ceiling, AnAgeCountsAsTheNextRowsAndPastTheEndTheLastHoursPaceHolds) {
  struct Case {
    double age_seconds;
    int64_t allowed, refused;
  };
  const Case cases[] = {
      {0, 0, 1},  // nothing yet at registration
      {0.5, 200, 201},
      {59.9, 200, 201},
      {60, 200, 201},  // exactly on a row: that row
      {60.1, 2000, 2001},
      {61 * 60, 220000, 220001},  // two million: 20000 * 10^2
      // Past the end: from minute 2's 1000 to minute 62's million is 0.05 decades a minute.
      {122 * 60, CodeAtMost(std::log10(2e9)), NextCode(CodeAtMost(std::log10(2e9)))},
      {-5, 0, 1},  // a clock behind the registration counts as age 0
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(table.Allows(c.allowed, c.age_seconds)) << c.age_seconds << " " << c.allowed;
    EXPECT_FALSE(table.Allows(c.refused, c.age_seconds)) << c.age_seconds << " " << c.refused;
  }
  // Nothing is past judging: the largest score code needs an account older than a month.
  EXPECT_FALSE(table.Allows(2147483647, 30.0 * 86400));
}

TEST(Ceilings, BadTablesSayWhere) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"", "no rows"},
      {"# only a note\n", "no rows"},
      {"0 0\n10\n", "line 2: want two numbers"},
      {"0 100 7\n", "line 1: want two numbers"},
      {"0 -5\n", "line 1: want two numbers"},
      {"0 1e999\n", "line 1: want two numbers"},
      {"x 5\n", "line 1: want two numbers"},
      {"10 5\n10 6\n", "line 2: the minutes must rise"},
      {"0 0\n1 50\n2 40\n", "line 3: lifetime gold never falls"},
      {"0 0\n1 50\n", "must rise over the table's last 60 minutes"},
      {"0 10\n100 10\n", "must rise over the table's last 60 minutes"},
      {"0 0\n", "must rise over the table's last 60 minutes"},
  };
  for (const Case& c : cases) {
    ScoreCeiling t;
    std::string error;
    EXPECT_FALSE(t.Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
  }
  ScoreCeiling t;
  std::string error;
  EXPECT_FALSE(t.Load("/nonexistent/ceiling.txt", error));
  EXPECT_NE(error.find("cannot read /nonexistent/ceiling.txt"), std::string::npos) << error;
}

TEST(Ceilings, ScoreCodesReadAsTheGameWritesThem) {
  EXPECT_EQ(ScoreLog10(0), -INFINITY);
  EXPECT_DOUBLE_EQ(ScoreLog10(99999), std::log10(99999.0));
  EXPECT_DOUBLE_EQ(ScoreLog10(112345), std::log10(12345.0) + 1);
  EXPECT_DOUBLE_EQ(ScoreLog10(2147483647), std::log10(83647.0) + 21474);
}

// The Gold posts of one account, through the services with a clock the test moves, on a store
// that keeps only accounts and bests.
class MemoryStore : public test_support::FailingStore {
 public:
  bool Ping() override { return true; }
  StoreStatus CreateAccount(const AccountRow& account, int64_t created_at) override {
    accounts_[account.player_id] = account;
    accounts_[account.player_id].created_at = created_at;
    return StoreStatus::Ok;
  }
  StoreStatus FindAccount(const std::string& id, AccountRow& out) override {
    auto found = accounts_.find(id);
    if (found == accounts_.end()) return StoreStatus::NotFound;
    out = found->second;
    return StoreStatus::Ok;
  }
  StoreStatus PostBest(const std::string& id, const std::string& name, int64_t value,
                       int64_t reached_at, int64_t seq, StatRow& out) override {
    StatRow& row = bests_[id];
    if (row.player_id.empty() || value > row.value) row = {id, "", name, value, reached_at, seq};
    out = row;
    return StoreStatus::Ok;
  }
  StoreStatus PlayerStats(const std::string& id, std::vector<StatRow>& out) override {
    out.clear();
    if (bests_.count(id)) out.push_back(bests_[id]);
    return StoreStatus::Ok;
  }
  StoreStatus AllStats(const std::string&, std::vector<StatRow>& out) override {
    out.clear();
    return StoreStatus::Ok;
  }

 private:
  std::map<std::string, AccountRow> accounts_;
  std::map<std::string, StatRow> bests_;
};

class ShippedCeiling : public testing::Test {
 protected:
  static constexpr int64_t kRegistered = 1'800'000'000;  // unix seconds

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(table.Parse(ShippedScoreCeiling(), error)) << error;
    last_minute = table.rows().back().minutes;
  }
  // A new account and a fresh board; the clock stands at its registration.
  void Register() {
    store = std::make_unique<MemoryStore>();
    ranks = std::make_unique<RankIndex>();
    stats = std::make_unique<Stats>(*store, *ranks, &table, [this] { return now_micros; });
    ASSERT_EQ(store->CreateAccount({"7", "hash", "User_7"}, kRegistered), StoreStatus::Ok);
    now_micros = kRegistered * 1000000;
  }
  double AgeSeconds() const { return double(now_micros) / 1e6 - double(kRegistered); }
  Outcome Post(int64_t code) {
    int64_t best = 0;
    return stats->Post("7", kGold, code, best);
  }
  // The most lifetime gold the fastest bot had by that age, read off the table's rows.
  double FastestBotLog10(double age_seconds) const {
    for (const ScoreCeiling::Row& row : table.rows())
      if (row.minutes * 60 >= age_seconds) return row.gold > 0 ? std::log10(row.gold) : -INFINITY;
    return -INFINITY;
  }

  ScoreCeiling table;
  double last_minute = 0;
  std::unique_ptr<MemoryStore> store;
  std::unique_ptr<RankIndex> ranks;
  std::unique_ptr<Stats> stats;
  int64_t now_micros = 0;
};

const int kCadences[] = {1, 2, 5, 10, 30, 60, 120, 300, 600};  // seconds between posts

// A cheater posts just under the limit as often as it likes: posting more often gains nothing,
// and it never gets more than twice ahead of the fastest bot of its account's age.
TEST_F(ShippedCeiling, ACheaterAtAnyCadenceStaysWithinTwiceTheFastestBot) {
  for (int cadence : kCadences) {
    Register();
    // The fast cadences over the first hour, where a compounding allowance climbed fastest.
    const double until = cadence < 30 ? 3600 : (last_minute + 120) * 60;
    double worst_ratio_log10 = -INFINITY;
    for (now_micros += 500000; AgeSeconds() <= until; now_micros += cadence * 1000000LL) {
      int64_t code = CodeAtMost(table.LimitLog10(AgeSeconds()));
      if (code <= 0) continue;
      ASSERT_TRUE(ValidScoreCode(code)) << code;
      ASSERT_EQ(Post(NextCode(code)), Outcome::ImplausibleScore)
          << "cadence " << cadence << " s, age " << AgeSeconds() << " s";
      ASSERT_EQ(Post(code), Outcome::Ok) << "cadence " << cadence << " s, age " << AgeSeconds();
      if (AgeSeconds() <= last_minute * 60)
        worst_ratio_log10 =
            std::max(worst_ratio_log10, ScoreLog10(code) - FastestBotLog10(AgeSeconds()));
    }
    EXPECT_LE(worst_ratio_log10, std::log10(2.0) + 1e-12) << "cadence " << cadence << " s";
    // Beyond the table the limit still holds: the largest score code is refused.
    EXPECT_EQ(Post(2147483647), Outcome::ImplausibleScore) << "cadence " << cadence;
  }
}

// A bot as fast as the fastest the lab saw, posting what it had at each age: never refused.
TEST_F(ShippedCeiling, TheFastestBotIsNeverRefused) {
  for (int cadence : kCadences) {
    Register();
    for (now_micros += cadence * 1000000LL; AgeSeconds() <= last_minute * 60;
         now_micros += cadence * 1000000LL) {
      // The bot's gold at the last whole minute it was sampled, as the game truncates it.
      double minute = std::floor(AgeSeconds() / 60);
      int64_t code = CodeAtMost(FastestBotLog10(minute * 60));
      ASSERT_EQ(Post(code), Outcome::Ok) << "cadence " << cadence << " s, age " << AgeSeconds();
    }
  }
}

// A post no higher than the stored best changes nothing, so it is never refused, even where the
// ceiling would not allow that much (a best stored before the table was made stricter).
TEST_F(ShippedCeiling, AtOrBelowTheStoredBestIsNeverRefused) {
  Register();
  now_micros += 30 * 1000000LL;
  int64_t limit = CodeAtMost(table.LimitLog10(AgeSeconds()));
  ASSERT_EQ(Post(limit), Outcome::Ok);
  ScoreCeiling stricter;
  std::string error;
  ASSERT_TRUE(stricter.Parse("0 0\n1 10\n61 100\n", error)) << error;
  Stats later(*store, *ranks, &stricter, [this] { return now_micros; });
  int64_t best = 0;
  EXPECT_EQ(later.Post("7", kGold, limit, best), Outcome::Ok);
  EXPECT_EQ(later.Post("7", kGold, limit - 1, best), Outcome::Ok);
  EXPECT_EQ(best, limit);
  // A refusal counts for the metrics endpoint.
  metrics::Counter& refusals =
      metrics::DefaultRegistry().GetCounter("veinstrike_ceiling_refusals_total", "");
  uint64_t before = refusals.Value();
  EXPECT_EQ(later.Post("7", kGold, NextCode(limit), best), Outcome::ImplausibleScore);
  EXPECT_EQ(refusals.Value(), before + 1);
}

}  // namespace
}  // namespace vs_server
