#include "score_ceiling.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

// 100 gold a minute from nothing, 10000 a minute from 1000, at peak and sustained alike; the bots
// never passed 10000 * 10.
class Ceiling : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(table.Parse("# from peak sustained\n\n0 100 100\n1e3 1e4 1e4\n", error)) << error;
  }
  ScoreCeiling table;
};

TEST_F(Ceiling, RisesWithinTheRatesTwiceOverPass) {
  // One minute of grace at twice 100 a minute.
  EXPECT_TRUE(table.Allows(0, 200, 0));
  EXPECT_FALSE(table.Allows(0, 201, 0));
  // Five minutes to reach 1000 at 200 a minute, then 20000 a minute: 9000 takes 5.4 minutes,
  // of which one is grace.
  EXPECT_TRUE(table.Allows(0, 9000, 4.4 * 60 + 0.01));
  EXPECT_FALSE(table.Allows(0, 9000, 4.2 * 60));
  // No rise, or a fall, is always fine; a rise from past the table's reach is not judged.
  EXPECT_TRUE(table.Allows(5000, 5000, 0));
  EXPECT_TRUE(table.Allows(5000, 10, 0));
  EXPECT_TRUE(table.Allows(1e5, 1e12, 0));
  // Growing into the unknown region ends the check: 4.5 minutes to 1000, 0.45 more to 10000.
  EXPECT_TRUE(table.Allows(100, 1e12, 3.95 * 60 + 0.01));
  EXPECT_FALSE(table.Allows(100, 1e12, 3.9 * 60));
}

// A peak minute's gain (a challenge run's payout) is allowed once a minute, never compounded.
TEST(Ceilings, PeakGainsAddUpWithoutCompounding) {
  ScoreCeiling t;
  std::string error;
  ASSERT_TRUE(t.Parse("0 1000 10\n1e3 1e6 10\n", error)) << error;
  EXPECT_TRUE(t.Allows(0, 2000, 0));
  EXPECT_FALSE(t.Allows(0, 2001, 0));
  // Nine minutes and the grace: ten peak minutes of the first row, though the second row's peak
  // would have paid far more once reached.
  EXPECT_TRUE(t.Allows(0, 20000, 540));
  EXPECT_FALSE(t.Allows(0, 20001, 540));
}

TEST(Ceilings, BadTablesSayWhere) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"", "no rows"},
      {"# only a note\n", "no rows"},
      {"0 100 5\n10 7\n", "line 2: want three numbers"},
      {"0 100 7 8\n", "line 1: want three numbers"},
      {"0 -5 1\n", "line 1: want three numbers"},
      {"0 1e999 1\n", "line 1: want three numbers"},
      {"x 5 1\n", "line 1: want three numbers"},
      {"10 5 1\n10 6 1\n", "line 2: the lifetime gold must rise"},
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

// The table the balance lab last wrote reads as the server reads it.
TEST(Ceilings, TheLastReportsTableLoads) {
  ScoreCeiling t;
  std::string error;
  ASSERT_TRUE(t.Load(VS_SOURCE_DIR "/docs/balance/score_ceiling.txt", error)) << error;
  ASSERT_GE(t.rows().size(), 5u);
  EXPECT_EQ(t.rows().front().from, 0);
  for (const ScoreCeiling::Row& row : t.rows()) {
    EXPECT_GT(row.sustained, 0) << row.from;
    EXPECT_GE(row.peak, row.sustained) << row.from;
  }
  // A new account's first post after a minute of play passes; a billion gold does not.
  EXPECT_TRUE(t.Allows(0, 1000, 60));
  EXPECT_FALSE(t.Allows(0, 1e9, 60));
}

TEST(Ceilings, ScoreCodesReadAsTheGameWritesThem) {
  EXPECT_EQ(ScoreAmount(0), 0);
  EXPECT_EQ(ScoreAmount(99999), 99999);
  EXPECT_EQ(ScoreAmount(112345), 123450);
  EXPECT_EQ(ScoreAmount(412345), 123450000);
}

}  // namespace
}  // namespace vs_server
