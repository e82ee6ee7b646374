// One ranking row on the real scene: which place picture it shows for each place, the colour of
// the player's own name (and of a namesake's), the decoded score and the row shown.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/number_format.h"
#include "persistence/login.h"

namespace {

using test_support::N;

class RankBarTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    login = g->registry.login;
    ASSERT_TRUE(login);
    login->My_nickname = "User_4821337";
    ASSERT_EQ(login->GlobarRank_bars.size(), 50u);
    row = login->GlobarRank_bars[7];
  }

  // Which of medal 1, medal 2, medal 3 and the badge are shown.
  std::array<bool, 4> Shown() const {
    std::array<bool, 4> shown{};
    for (size_t i = 0; i < 4; i++) shown[i] = row->Rank_Img_objs[i]->activeSelf();
    return shown;
  }

  Login* login = nullptr;
  Rank_Bar* row = nullptr;
};

TEST_F(RankBarTest, EachPlaceShowsItsMedalOrItsBadge) {
  const struct {
    int rank;
    std::array<bool, 4> shown;
    const char* place;  // the badge's text, when it shows
  } cases[] = {
      {0, {false, false, false, false}, nullptr},  // not yet known: nothing at all
      {1, {true, false, false, false}, nullptr},  {2, {false, true, false, false}, nullptr},
      {3, {false, false, true, false}, nullptr},  {4, {false, false, false, true}, "4"},
      {12, {false, false, false, true}, "12"},
  };
  for (const auto& c : cases) {
    // From a medal place and from a badge place, so every picture is turned off as well as on.
    for (int before : {1, 9}) {
      row->Reload(before, "Other", 0);
      row->Reload(c.rank, "Other", 0);
      EXPECT_EQ(Shown(), c.shown) << "place " << c.rank << " after " << before;
      if (c.place) {
        EXPECT_EQ(row->EtcRank_txt->text, c.place) << "place " << c.rank;
      }
    }
  }
}

TEST_F(RankBarTest, TheOwnNameAndANamesakeAreHighlighted) {
  const struct {
    const char* name;
    bool own;
  } cases[] = {
      {"User_4821337", true},
      {"User_482133", false},
      {"user_4821337", false},
      {"", false},
  };
  for (const auto& c : cases) {
    row->Reload(5, c.name, 0);
    EXPECT_EQ(row->Panel_img->color, row->colors[c.own ? 1 : 0]) << c.name;
    EXPECT_EQ(row->Name_txt->text, c.name);
  }
  EXPECT_NE(row->colors[0], row->colors[1]);
  // Another row with the same display name as the player's is coloured as the player's own.
  Rank_Bar* other = login->GlobarRank_bars[0];
  other->Reload(1, login->My_nickname, 0);
  EXPECT_EQ(other->Panel_img->color, other->colors[1]);
}

TEST_F(RankBarTest, TheScoreIsDecodedBehindTheGoldIconAndTheRowIsShown) {
  const struct {
    int score;
    const char* text;
  } cases[] = {
      {0, "<sprite=0>0"},
      {Encry(N("150000000")), "<sprite=0>150M"},
      {Encry(N("987")), "<sprite=0>987"},
  };
  for (const auto& c : cases) {
    row->gameObject()->SetActive(false);
    row->Reload(4, "Other", c.score);
    EXPECT_EQ(row->Score_txt->text, c.text);
    EXPECT_TRUE(row->gameObject()->activeSelf());
  }
}

// Offline the server never gave the player's place: the own row says so rather than showing a
// place of 0; once a place is known it shows as any other row's.
TEST_F(RankBarTest, TheOwnRowSaysThePlaceIsUnknownOfflineInsteadOfZero) {
  ASSERT_FALSE(login->online());
  Rank_Bar& own = *login->My_Rank_bar;
  login->Rank_Panel_Open();
  row = &own;
  EXPECT_EQ(Shown(), (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(own.EtcRank_txt->text, "?");
  EXPECT_EQ(own.Score_txt->text, "순위 알 수 없음");
  EXPECT_EQ(own.Score_txt->color, own.score_colors[1]);
  EXPECT_EQ(own.Name_txt->text, login->My_nickname);
  login->Rank_Panel_Close();

  login->myInform = {7, 12345};
  login->Rank_Panel_Open();
  EXPECT_EQ(Shown(), (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(own.EtcRank_txt->text, "7");
  EXPECT_EQ(own.Score_txt->text, "<sprite=0>" + BigNumber_change(Uncry(12345)));
  EXPECT_EQ(own.Score_txt->color, own.score_colors[0]);
}

}  // namespace
