// The account's interface as built: the start screen shows one panel per state, the ranking
// popup fills as many rows as the ranking has and pages through them ten at a time, and the HUD's
// and the panels' labels show the account's name.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "core/number_format.h"
#include "persistence/login.h"
#include "ui/popups.h"
#include "ui/ranking_view.h"

namespace {

using test_support::N;

class LoginInterfaceTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    login = g->registry.login;
    ASSERT_TRUE(login);
    // The ranking and the settings are popups of the Mine screen, whatever the start screen does.
    g->registry.ui_m->SetUIMode(GameMode::Mine);
  }

  // `count` players, richest first; entry 5 (when there is one) has the player's own name.
  void FillRanking(int count) {
    login->My_nickname = "User_4821337";
    login->Rank_inform_Global = {};
    for (int i = 0; i < count; i++) {
      login->Rank_inform_Global.Rank.push_back(i + 1);
      login->Rank_inform_Global.Nickname.push_back(i == 5 ? login->My_nickname
                                                          : "User_" + std::to_string(10000 + i));
      login->Rank_inform_Global.Score.push_back(Encry(N(std::to_string(1000000 * (count - i)))));
    }
  }

  GameObject& Find(const std::string& path) {
    GameObject* o = g->scene.Find(path);
    EXPECT_TRUE(o) << path;
    return *o;
  }
  Rank_Page& Pages() { return *Find(kList).GetComponent<Rank_Page>(); }

  static constexpr const char* kList = "UI/Mine/RankingPopup/Frame/List";
  Login* login = nullptr;
};

TEST_F(LoginInterfaceTest, TheStartScreenShowsExactlyThePanelOfEachMode) {
  const struct {
    LoginMode mode;
    const char* panel;
  } cases[] = {{LoginMode::Enter, "Enter"},
               {LoginMode::Error, "Error"},
               {LoginMode::Loading, "Loading"},
               {LoginMode::Login, "Login"}};
  GameObject* panels[] = {login->Enter_obj, login->Error_obj, login->Loading_obj, login->Login_obj};
  for (GameObject* p : panels) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parent(), g->scene.Find("UI/Login")) << p->name;
  }
  // From every other mode, so that each panel is hidden as well as shown.
  for (const auto& from : cases) {
    for (const auto& c : cases) {
      login->LoginPaenl_reload(from.mode);
      login->LoginPaenl_reload(c.mode);
      for (GameObject* p : panels) {
        EXPECT_EQ(p->activeSelf(), p->name == c.panel) << p->name << " in " << c.panel;
      }
    }
  }
}

TEST(LoginInterfaceBuild, TheStartScreenIsBuiltLoading) {
  test_support::TempDir dir;
  std::optional<Content> content = test_support::ShippedContent();
  ASSERT_TRUE(content);
  std::unique_ptr<GameScene> g = test_support::BuildGame(*content, dir.path());
  Login* login = g->registry.login;
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->Loading_obj->activeSelf());
  EXPECT_FALSE(login->Enter_obj->activeSelf());
  EXPECT_FALSE(login->Error_obj->activeSelf());
  EXPECT_FALSE(login->Login_obj->activeSelf());
  // Every field the account writes to is wired.
  EXPECT_TRUE(login->NickName_txt);
  EXPECT_TRUE(login->Offline_txt);
  EXPECT_TRUE(login->Rank_Status_txt);
  EXPECT_TRUE(login->My_Rank_bar);
  EXPECT_EQ(login->GlobarRank_bars.size(), 50u);
}

TEST_F(LoginInterfaceTest, ATwelveEntryRankingShowsTwelveRowsWithMedalsThenPlaces) {
  FillRanking(12);
  login->Rank_Panel_Open();
  Frames(1);
  ASSERT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ(login->GlobarRank_bars[size_t(i)]->gameObject()->activeSelf(), i < 12) << "row " << i;
  }
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(login->GlobarRank_bars[size_t(i)]->Rank_Img_objs[size_t(i)]->activeSelf()) << i;
  }
  EXPECT_EQ(login->GlobarRank_bars[3]->EtcRank_txt->text, "4");
  EXPECT_EQ(login->GlobarRank_bars[5]->Name_txt->text, "User_4821337");
  // A shorter ranking later hides the rows it no longer fills.
  FillRanking(2);
  login->Rank_Panel_reload();
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ(login->GlobarRank_bars[size_t(i)]->gameObject()->activeSelf(), i < 2) << "row " << i;
  }
}

TEST_F(LoginInterfaceTest, BeforeAnyPostOnlyThePlayersOwnRowShowsWithItsPlaceUnknown) {
  login->My_nickname = "User_77777";
  login->Rank_Panel_Open();
  Frames(1);
  for (Rank_Bar* row : login->GlobarRank_bars) EXPECT_FALSE(row->gameObject()->activeSelf());
  Rank_Bar& mine = *login->My_Rank_bar;
  EXPECT_TRUE(mine.gameObject()->activeInHierarchy());
  for (size_t m = 0; m < 3; m++) EXPECT_FALSE(mine.Rank_Img_objs[m]->activeSelf());
  EXPECT_TRUE(mine.Rank_Img_objs[3]->activeSelf());
  EXPECT_EQ(mine.EtcRank_txt->text, "?");
  EXPECT_EQ(mine.Name_txt->text, "User_77777");
  EXPECT_EQ(mine.Score_txt->text, "순위 알 수 없음");
  EXPECT_EQ(mine.Panel_img->color, mine.colors[1]);
  EXPECT_EQ(Pages().Page_txt->text, "1 / 1");
  EXPECT_FALSE(Find("UI/Mine/RankingPopup/Frame/Pager/Prev").activeSelf());
  EXPECT_FALSE(Find("UI/Mine/RankingPopup/Frame/Pager/Next").activeSelf());
}

TEST_F(LoginInterfaceTest, TheRankingPagesThroughItsRowsTenAtATime) {
  const struct {
    int entries;
    int pages;
  } cases[] = {{1, 1}, {10, 1}, {11, 2}, {12, 2}, {50, 5}};
  for (const auto& c : cases) {
    FillRanking(c.entries);
    login->Rank_Panel_Open();
    Frames(1);
    Rank_Page& pages = Pages();
    EXPECT_EQ(pages.page, 0) << c.entries;
    EXPECT_EQ(pages.Page_txt->text, "1 / " + std::to_string(c.pages)) << c.entries;
    // Forward past the end and back past the start: the pager stops at both.
    for (int step = 0; step <= c.pages; step++) pages.Next_Page();
    EXPECT_EQ(pages.page, c.pages - 1) << c.entries;
    for (int p = 0; p < 5; p++) EXPECT_EQ(pages.Pages[size_t(p)]->activeSelf(), p == pages.page);
    EXPECT_FALSE(pages.Next_obj->activeSelf());
    EXPECT_EQ(pages.Prev_obj->activeSelf(), c.pages > 1);
    for (int step = 0; step <= c.pages; step++) pages.Prev_Page();
    EXPECT_EQ(pages.page, 0);
    EXPECT_EQ(pages.Next_obj->activeSelf(), c.pages > 1);
    // The next time the popup opens it starts from the top again.
    pages.Next_Page();
    login->Rank_Panel_Close();
    Frames(1);
    EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
  }
  FillRanking(12);
  login->Rank_Panel_Open();
  Frames(1);
  Pages().Next_Page();
  EXPECT_TRUE(login->GlobarRank_bars[11]->gameObject()->activeInHierarchy());
  EXPECT_FALSE(login->GlobarRank_bars[0]->gameObject()->activeInHierarchy());
}

TEST_F(LoginInterfaceTest, TheHudButtonsOpenTheRankingAndTheSettings) {
  Find("UI/Mine/Hud/Menu/Ranking").GetComponent<Button>()->Click();
  Frames(1);
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
  login->Rank_Panel_Close();
  Find("UI/Mine/Hud/Menu/Settings").GetComponent<Button>()->Click();
  Frames(1);
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Settings));
  EXPECT_TRUE(Find("UI/Mine/SettingsPopup/Frame/SaveCloud").activeInHierarchy());
  EXPECT_TRUE(Find("UI/Mine/SettingsPopup/Frame/LoadCloud").activeInHierarchy());
}

TEST_F(LoginInterfaceTest, TheAccountsNameShowsOnThePanelsThatNameIt) {
  g->registry.ui_m->SetUIMode(GameMode::Login);
  login->LoginPaenl_reload(LoginMode::Enter);
  login->My_nickname = "User_123456";
  Frames(1);
  EXPECT_EQ(Find("UI/Login/Enter/Name").GetComponent<TextLabel>()->text, "User_123456");
  login->LoginPaenl_reload(LoginMode::Login);
  Frames(1);
  EXPECT_EQ(Find("UI/Login/Login/Name").GetComponent<TextLabel>()->text, "User_123456");
  // No account yet: no name, and no bare prefix either.
  g->registry.ui_m->SetUIMode(GameMode::Mine);
  login->My_nickname.clear();
  g->registry.ui_m->MinePopup_Open(popup::Settings);
  Frames(1);
  EXPECT_EQ(Find("UI/Mine/SettingsPopup/Frame/Account").GetComponent<TextLabel>()->text, "");
  login->My_nickname = "User_9";
  Frames(1);
  EXPECT_EQ(Find("UI/Mine/SettingsPopup/Frame/Account").GetComponent<TextLabel>()->text,
            "계정: User_9");
}

}  // namespace
