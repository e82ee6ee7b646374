#include "score_ceiling.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

// 100 gold a minute from nothing, 10000 a minute from 1000; the bots never passed 10000 * 10.
class Ceiling : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(table.Parse("# from rate\n\n0 100\n1e3 1e4\n", error)) << error;
  }
  Score_ceiling table;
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

TEST(Ceilings, BadTablesSayWhere) {
  struct Case {
    const char* Text;
    const char* Says;
  };
  const Case cases[] = {
      {"", "no rows"},
      {"# only a note\n", "no rows"},
      {"0 100\n10\n", "line 2: want two numbers"},
      {"0 100 7\n", "line 1: want two numbers"},
      {"0 -5\n", "line 1: want two numbers"},
      {"0 1e999\n", "line 1: want two numbers"},
      {"x 5\n", "line 1: want two numbers"},
      {"10 5\n10 6\n", "line 2: the lifetime gold must rise"},
  };
  for (const Case& c : cases) {
    Score_ceiling t;
    std::string error;
    EXPECT_FALSE(t.Parse(c.Text, error)) << c.Text;
    EXPECT_NE(error.find(c.Says), std::string::npos) << c.Text << " gave: " << error;
  }
  Score_ceiling t;
  std::string error;
  EXPECT_FALSE(t.Load("/nonexistent/ceiling.txt", error));
  EXPECT_NE(error.find("cannot read /nonexistent/ceiling.txt"), std::string::npos) << error;
}

TEST(Ceilings, ScoreCodesReadAsTheGameWritesThem) {
  EXPECT_EQ(Score_amount(0), 0);
  EXPECT_EQ(Score_amount(99999), 99999);
  EXPECT_EQ(Score_amount(112345), 123450);
  EXPECT_EQ(Score_amount(412345), 123450000);
}

}  // namespace
}  // namespace vs_server
