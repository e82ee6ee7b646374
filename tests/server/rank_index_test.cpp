#include "rank_index.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

std::vector<std::string> Ids(const std::vector<Rank_entry>& page) {
  std::vector<std::string> ids;
  for (const Rank_entry& e : page) ids.push_back(e.Player_id);
  return ids;
}

class Ranks : public testing::Test {
 protected:
  void SetUp() override {
    // b and c tie on value; c reached it first. d and e tie on value and time; seq decides.
    index.Set("a", "User_a", 500, 10, 1);
    index.Set("b", "User_b", 300, 20, 2);
    index.Set("c", "User_c", 300, 15, 3);
    index.Set("d", "User_d", 100, 30, 5);
    index.Set("e", "User_e", 100, 30, 4);
  }
  Rank_index index;
};

TEST_F(Ranks, HigherFirstThenEarlierThenSequence) {
  EXPECT_EQ(Ids(index.Page(0, 10)), (std::vector<std::string>{"a", "c", "b", "e", "d"}));
  EXPECT_EQ(index.Total(), 5);
  auto page = index.Page(1, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].Position, 1);
  EXPECT_EQ(page[0].Display_name, "User_c");
  EXPECT_EQ(page[0].Value, 300);
  EXPECT_TRUE(index.Page(5, 10).empty());
  EXPECT_TRUE(index.Page(-1, 10).empty());
}

TEST_F(Ranks, PositionAndAroundFollowUpdates) {
  EXPECT_EQ(index.Position("b"), 2);
  index.Set("b", "User_b", 600, 40, 6);
  EXPECT_EQ(index.Position("b"), 0);
  EXPECT_EQ(index.Position("a"), 1);
  EXPECT_EQ(index.Total(), 5);
  // A lower value never moves a best down.
  index.Set("b", "User_b", 50, 50, 7);
  EXPECT_EQ(index.Position("b"), 0);
  EXPECT_EQ(Ids(index.Around("c", 2)), (std::vector<std::string>{"c", "e"}));
  EXPECT_EQ(index.Around("d", 5).front().Position, 4);
  EXPECT_FALSE(index.Position("nobody").has_value());
  EXPECT_TRUE(index.Around("nobody", 5).empty());
}

}  // namespace
}  // namespace vs_server
