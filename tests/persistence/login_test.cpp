// The start screen's exchanges with the server, answered by hand: the guest account, the
// sign-in, offline play with background retries, the score post, the ranking and the cloud save.
#include "persistence/login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include "../headless/test_session.h"
#include "../support/scripted_http.h"
#include "core/gamemanager.h"
#include "persistence/save_system.h"
#include "platform/json.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"

namespace {

using test_support::ReadText;
using test_support::ScriptedHttp;
using test_support::ShownAlerts;

constexpr const char* kSecret = "5f0c9e2a7b61d8f34a0e9c7b2d5f18e6a3c0b9d7e4f2a1c8b6d3e0f9a7c5b2e4";
const std::string kGuest = R"({"player_id":"4821937","secret":")" + std::string(kSecret) +
                           R"(","display_name":"User_4821937"})";
const std::string kSession = R"({"player_id":"4821937","token":"tok-1","expires_in":86400})";
const std::string kProfile = R"({"player_id":"4821937","display_name":"User_4821937"})";

const std::string kGuests = "/v1/guests";
const std::string kSessions = "/v1/sessions";
const std::string kStats = "/v1/stats";
const std::string kTop = "/v1/leaderboards/Gold?start=0&count=50";
const std::string kAround = "/v1/leaderboards/Gold/around-me?count=1";
const std::string kSave = "/v1/saves/mysave";
const std::string kVersions = "/v1/saves/mysave/versions";

std::string Error(const std::string& code) {
  return R"({"code":")" + code + R"(","message":"refused"})";
}

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  void Start(bool start_screen = false) {
    SessionOptions options{.data_dir = dir.path(), .seed = 7};
    options.start_screen = start_screen;
    options.make_http = [this] {
      auto client = std::make_unique<ScriptedHttp>();
      http = client.get();
      return client;
    };
    std::string error;
    session = Session::Create(options, error);
    ASSERT_TRUE(session) << error;
    g = &session->game();
    login = g->registry.login;
    gm = g->gamemanager;
  }
  void Restart(bool start_screen = false) {
    ASSERT_TRUE(g->Save());
    session.reset();
    Start(start_screen);
  }

  // Game time in frames of 1/60 s; answers given so far are delivered in the first.
  void Seconds(float s) {
    int frames = std::max(1, int(s * 60.f + 0.5f));
    for (int i = 0; i < frames; i++) g->Step(1.f / 60.f);
  }
  void Reply(const std::string& method, const std::string& path, int status,
             const std::string& body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    ASSERT_TRUE(http->Answer(method, path, status, body, std::move(headers)))
        << "no " << method << " " << path << " waiting; waiting:\n"
        << http->Unanswered();
    Seconds(1.f / 60.f);
  }
  void Down(const std::string& method, const std::string& path) {
    ASSERT_TRUE(http->Unreachable(method, path)) << "no " << method << " " << path;
    Seconds(1.f / 60.f);
  }
  // A new player's first start carried through to a signed-in game.
  void SignUp() {
    Reply("POST", kGuests, 201, kGuest);
    Seconds(0.45f);
    Reply("POST", kSessions, 200, kSession);
    Reply("GET", "/v1/profile", 200, kProfile);
  }
  std::string Bearer(const ScriptedHttp::Exchange& e) {
    const std::string* h = e.Header("Authorization");
    return h ? *h : std::string();
  }
  SaveData SavedRecord() {
    std::optional<SaveData> d = SaveData::FromText(ReadText(dir.save_file()), SaveData{});
    return d.value_or(SaveData{});
  }

  test_support::TempDir dir;
  std::unique_ptr<Session> session;
  ScriptedHttp* http = nullptr;
  GameScene* g = nullptr;
  Login* login = nullptr;
  Gamemanager* gm = nullptr;
};

TEST_F(LoginTest, FirstStartRegistersSavesAtOnceAndSignsInLater) {
  EXPECT_EQ(g->ui->currentMode, GameMode::Login);
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  EXPECT_EQ(http->Sent("POST", kGuests), 1);
  EXPECT_EQ(http->Sent("POST", kSessions), 0);

  Reply("POST", kGuests, 201, kGuest);
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  EXPECT_EQ(login->My_Email, "4821937");
  // Written before anything else can happen: the secret is shown only once.
  SaveData saved = SavedRecord();
  EXPECT_EQ(saved.My_Email, "4821937");
  EXPECT_EQ(saved.My_passward, kSecret);
  EXPECT_EQ(saved.My_nickname, "User_4821937");

  Seconds(0.3f);
  EXPECT_EQ(http->Sent("POST", kSessions), 0);
  Seconds(0.15f);
  ASSERT_EQ(http->Sent("POST", kSessions), 1);
  Json body = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(body["player_id"], "4821937");
  EXPECT_EQ(body["secret"], kSecret);

  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_TRUE(login->online());
  EXPECT_EQ(g->ui->currentMode, GameMode::Mine);  // no start screen here: entered by itself
  EXPECT_TRUE(gm->is_gaming);
  ScriptedHttp::Exchange* profile = http->Waiting("GET", "/v1/profile");
  ASSERT_TRUE(profile);
  EXPECT_EQ(Bearer(*profile), "Bearer tok-1");
  Reply("GET", "/v1/profile", 200, kProfile);
  EXPECT_TRUE(std::regex_match(login->My_nickname, std::regex("User_[0-9]{5,7}")));
  EXPECT_EQ(http->Sent("POST", kGuests), 1);
}

TEST_F(LoginTest, ARestartSignsInWithTheSavedAccount) {
  SignUp();
  Restart();
  EXPECT_EQ(http->Sent("POST", kGuests), 0);
  ASSERT_EQ(http->Sent("POST", kSessions), 1);
  Json body = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(body["player_id"], "4821937");
  EXPECT_EQ(body["secret"], kSecret);
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(login->My_Email, "4821937");
}

TEST_F(LoginTest, ARejectedAccountIsReplacedByAFreshGuest) {
  SignUp();
  Restart();
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  ASSERT_EQ(http->Sent("POST", kGuests), 1);
  Reply("POST", kGuests, 201,
        R"({"player_id":"777001","secret":"ab12","display_name":"User_777001"})");
  SaveData saved = SavedRecord();
  EXPECT_EQ(saved.My_Email, "777001");
  EXPECT_EQ(saved.My_passward, "ab12");
  Seconds(0.45f);
  Json body = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(body["player_id"], "777001");
}

// Without an answer, or with one that says "not now", play starts offline with the account kept
// and the same request is tried again later, each wait longer than the one before.
TEST_F(LoginTest, AnUnreachableServerOffersOfflinePlayAndRetriesTheSignIn) {
  SignUp();
  const struct {
    int status;
    const char* last;
  } cases[] = {
      {0, "sign-in offline: Connection refused"},
      {503, "sign-in 503 internal"},
      {429, "sign-in 429 rate_limited"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Restart();
    if (c.status == 0) {
      Down("POST", kSessions);
    } else {
      Reply("POST", kSessions, c.status, Error(c.status == 429 ? "rate_limited" : "internal"));
    }
    EXPECT_EQ(login->last(), c.last);
    EXPECT_EQ(login->mode(), LoginMode::Enter);
    EXPECT_FALSE(login->online());
    EXPECT_EQ(g->ui->currentMode, GameMode::Mine);
    EXPECT_EQ(login->My_Email, "4821937");
    EXPECT_EQ(http->Sent("POST", kGuests), 0);

    gm->Get_RealGold(BigNumber(5000));
    Seconds(4.9f);
    EXPECT_EQ(http->Sent("POST", kSessions), 1);
    EXPECT_EQ(http->Sent("POST", kStats), 0);  // offline: no score post
    Seconds(0.2f);
    ASSERT_EQ(http->Sent("POST", kSessions), 2);
    Down("POST", kSessions);
    Seconds(9.8f);  // the second wait is twice the first
    EXPECT_EQ(http->Sent("POST", kSessions), 2);
    Seconds(0.3f);
    ASSERT_EQ(http->Sent("POST", kSessions), 3);
    Reply("POST", kSessions, 200, kSession);
    EXPECT_TRUE(login->online());
    EXPECT_EQ(login->My_Email, "4821937");
    EXPECT_EQ(SavedRecord().My_passward, kSecret);
  }
}

TEST_F(LoginTest, AFailedFirstRegistrationPlaysOfflineAndRegistersLater) {
  Down("POST", kGuests);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(g->ui->currentMode, GameMode::Mine);
  EXPECT_EQ(login->last(), "register offline: Connection refused");
  Seconds(5.1f);
  ASSERT_EQ(http->Sent("POST", kGuests), 2);
  Reply("POST", kGuests, 201, kGuest);
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_TRUE(login->online());
  EXPECT_EQ(login->mode(), LoginMode::Enter);
}

TEST_F(LoginTest, ARateLimitWaitsAsLongAsTheServerAsks) {
  Reply("POST", kGuests, 429, Error("rate_limited"), {{"retry-after", "30"}});
  EXPECT_EQ(login->last(), "register 429 rate_limited");
  Seconds(29.8f);
  EXPECT_EQ(http->Sent("POST", kGuests), 1);
  Seconds(0.3f);
  EXPECT_EQ(http->Sent("POST", kGuests), 2);
}

TEST_F(LoginTest, ARefusedRegistrationShowsTheErrorAndTriesAgain) {
  Reply("POST", kGuests, 400, Error("bad_request"));
  EXPECT_EQ(login->mode(), LoginMode::Error);
  EXPECT_EQ(g->ui->currentMode, GameMode::Login);  // only Enter leads into the game
  Seconds(5.1f);
  ASSERT_EQ(http->Sent("POST", kGuests), 2);
  Reply("POST", kGuests, 201, kGuest);
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(g->ui->currentMode, GameMode::Mine);
}

TEST_F(LoginTest, AnExpiredTokenSignsInAgainAndRetriesOnce) {
  SignUp();
  Seconds(1.f);
  ASSERT_EQ(http->Sent("POST", kStats), 1);
  Reply("POST", kStats, 401, Error("token_expired"));
  ASSERT_EQ(http->Sent("POST", kSessions), 2);
  Reply("POST", kSessions, 200, R"({"player_id":"4821937","token":"tok-2","expires_in":86400})");
  ASSERT_EQ(http->Sent("POST", kStats), 2);
  EXPECT_EQ(Bearer(*http->Waiting("POST", kStats)), "Bearer tok-2");
  Reply("POST", kStats, 401, Error("token_invalid"));
  EXPECT_EQ(http->Sent("POST", kStats), 2);  // once only
  EXPECT_EQ(http->Sent("POST", kSessions), 2);
  EXPECT_EQ(login->last(), "score 401 token_invalid");
}

TEST_F(LoginTest, TheScoreIsPostedAfterASecondAndThenEveryMinute) {
  SignUp();
  gm->Get_RealGold(BigNumber::FromParts(123456789, 3));
  Seconds(0.9f);
  EXPECT_EQ(http->Sent("POST", kStats), 0);
  Seconds(0.15f);
  ASSERT_EQ(http->Sent("POST", kStats), 1);
  ScriptedHttp::Exchange& post = *http->Waiting("POST", kStats);
  Json body = Json::parse(post.request.body);
  EXPECT_EQ(body["name"], "Gold");
  EXPECT_EQ(body["value"], gm->Get_ALL_Gold());
  EXPECT_GT(gm->Get_ALL_Gold(), 100000);
  EXPECT_EQ(Bearer(post), "Bearer tok-1");
  Reply("POST", kStats, 500, Error("internal"));
  Seconds(2.f);
  EXPECT_EQ(http->Sent("GET", kTop), 0);  // a failed post refreshes nothing
  Seconds(57.8f);
  EXPECT_EQ(http->Sent("POST", kStats), 1);
  Seconds(0.2f);
  EXPECT_EQ(http->Sent("POST", kStats), 2);
}

TEST_F(LoginTest, APostedScoreRefreshesTheRankingLater) {
  SignUp();
  Seconds(1.05f);
  Reply("POST", kStats, 200, R"({"name":"Gold","value":100500})");
  Seconds(1.4f);
  EXPECT_EQ(http->Sent("GET", kTop), 0);
  Seconds(0.15f);
  ASSERT_EQ(http->Sent("GET", kTop), 1);
  ASSERT_EQ(http->Sent("GET", kStats), 1);
  Json top = {{"total", 2}, {"entries", Json::array()}};
  top["entries"].push_back(
      {{"position", 0}, {"player_id", "1"}, {"display_name", "Alpha"}, {"value", 4012345}});
  top["entries"].push_back({{"position", 1},
                            {"player_id", "4821937"},
                            {"display_name", "User_4821937"},
                            {"value", 100500}});
  Reply("GET", kTop, 200, top.dump());
  EXPECT_EQ(login->Rank_inform_Global.Rank, (std::vector<int>{1, 2}));
  EXPECT_EQ(login->Rank_inform_Global.Nickname,
            (std::vector<std::string>{"Alpha", "User_4821937"}));
  EXPECT_EQ(login->Rank_inform_Global.Score, (std::vector<int>{4012345, 100500}));

  Reply("GET", kStats, 200, R"({"stats":[{"name":"Gold","value":100500}]})");
  EXPECT_EQ(login->myInform.Score, 100500);
  Reply(
      "GET", kAround, 200,
      R"({"total":2,"entries":[{"position":1,"player_id":"4821937","display_name":"U","value":100500}]})");
  EXPECT_EQ(login->myInform.Rank, 2);

  // A damaged answer keeps the copy as it was.
  Seconds(60.f);
  Reply("POST", kStats, 200, R"({"name":"Gold","value":100500})");
  Seconds(1.6f);
  Reply("GET", kTop, 200, R"({"entries":[{"position":"first","display_name":"X","value":1}]})");
  EXPECT_EQ(login->Rank_inform_Global.Rank.size(), 2u);
}

// The ranking popup's rows, made here as the scene builder makes them.
class RankingTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    for (int i = 0; i < 50; i++) login->GlobarRank_bars.push_back(&Row("Row" + std::to_string(i)));
    login->My_Rank_bar = &Row("Mine");
  }
  Rank_Bar& Row(const std::string& name) {
    GameObject& o = g->scene.CreateObject(name);
    Rank_Bar& bar = o.AddComponent<Rank_Bar>();
    bar.Panel_img = &o.AddComponent<Image>();
    bar.colors = {Color(0.2f, 0.2f, 0.2f, 1.f), Color(1.f, 0.8f, 0.f, 1.f)};
    auto label = [&](const char* n) {
      return &g->scene.CreateObject(n, &o).AddComponent<TextLabel>();
    };
    bar.EtcRank_txt = label("Place");
    bar.Name_txt = label("Name");
    bar.Score_txt = label("Score");
    for (int k = 0; k < 4; k++) bar.Rank_Img_objs[size_t(k)] = &g->scene.CreateObject("Medal", &o);
    return bar;
  }
  std::vector<bool> Medals(const Rank_Bar& bar) {
    std::vector<bool> shown;
    for (GameObject* m : bar.Rank_Img_objs) shown.push_back(m->activeSelf());
    return shown;
  }
};

TEST_F(RankingTest, BeforeAnyPostOnlyThePlayersOwnRowShows) {
  SignUp();
  login->Rank_Panel_Open();
  EXPECT_TRUE(g->ui->IsPopupOpen(GameMode::Mine, popup::Ranking));
  for (Rank_Bar* bar : login->GlobarRank_bars) EXPECT_FALSE(bar->gameObject()->activeSelf());
  const Rank_Bar& mine = *login->My_Rank_bar;
  EXPECT_TRUE(mine.gameObject()->activeSelf());
  EXPECT_EQ(Medals(mine), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(mine.Name_txt->text, "User_4821937");
  EXPECT_EQ(mine.Score_txt->text, "<sprite=0>0");
  EXPECT_EQ(mine.Panel_img->color, mine.colors[1]);
  login->Rank_Panel_Close();
  EXPECT_FALSE(g->ui->IsPopupOpen(GameMode::Mine, popup::Ranking));
}

TEST_F(RankingTest, TwelveEntriesShowTwelveRowsWithMedalsAndPlaces) {
  SignUp();
  for (int i = 0; i < 12; i++) {
    login->Rank_inform_Global.Rank.push_back(i + 1);
    login->Rank_inform_Global.Nickname.push_back(i == 5 ? "User_4821937" : "P" + std::to_string(i));
    login->Rank_inform_Global.Score.push_back(100000 + 10000 * (12 - i));
  }
  login->Rank_Panel_reload();
  const auto& bars = login->GlobarRank_bars;
  for (size_t i = 0; i < bars.size(); i++)
    EXPECT_EQ(bars[i]->gameObject()->activeSelf(), i < 12) << i;
  EXPECT_EQ(Medals(*bars[0]), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Medals(*bars[2]), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Medals(*bars[3]), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(bars[3]->EtcRank_txt->text, "4");
  EXPECT_EQ(bars[0]->Score_txt->text,
            "<sprite=0>" + Gamemanager::BigNumber_change(Gamemanager::Uncry(220000)));
  EXPECT_EQ(bars[5]->Panel_img->color, bars[5]->colors[1]);  // the player's own name
  EXPECT_EQ(bars[4]->Panel_img->color, bars[4]->colors[0]);
  EXPECT_EQ(login->Rank_Status_txt->text, "");  // online: no offline notice

  // A shorter list later hides the rows it no longer fills.
  login->Rank_inform_Global.Rank.resize(3);
  login->Rank_inform_Global.Nickname.resize(3);
  login->Rank_inform_Global.Score.resize(3);
  login->Rank_Panel_reload();
  EXPECT_TRUE(bars[2]->gameObject()->activeSelf());
  EXPECT_FALSE(bars[3]->gameObject()->activeSelf());
}

TEST_F(RankingTest, TheStatusLineSaysWhenTheServerCannotBeReached) {
  TextLabel& status = g->scene.CreateObject("Status").AddComponent<TextLabel>();
  login->Rank_Status_txt = &status;
  Down("POST", kGuests);
  login->Rank_Panel_reload();
  EXPECT_EQ(status.text, "오프라인: 서버에 연결할 수 없습니다");
  Seconds(5.1f);
  Reply("POST", kGuests, 201, kGuest);
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  login->Rank_Panel_reload();
  EXPECT_EQ(status.text, "");
}

TEST_F(RankingTest, OpeningFetchesTheRankingAndRefreshesItWhileOpen) {
  SignUp();
  login->Rank_Panel_Open();
  // No score posted yet: the popup asks for the copies itself.
  ASSERT_EQ(http->Sent("GET", kTop), 1);
  ASSERT_EQ(http->Sent("GET", kStats), 1);
  Json top = {{"total", 2}, {"entries", Json::array()}};
  top["entries"].push_back(
      {{"position", 0}, {"player_id", "1"}, {"display_name", "Alpha"}, {"value", 4012345}});
  top["entries"].push_back({{"position", 1},
                            {"player_id", "4821937"},
                            {"display_name", "User_4821937"},
                            {"value", 100500}});
  Reply("GET", kTop, 200, top.dump());
  // Shown while open, without opening it again.
  EXPECT_TRUE(login->GlobarRank_bars[1]->gameObject()->activeSelf());
  EXPECT_EQ(login->GlobarRank_bars[0]->Name_txt->text, "Alpha");
  Reply("GET", kStats, 200, R"({"stats":[{"name":"Gold","value":100500}]})");
  Reply(
      "GET", kAround, 200,
      R"({"total":2,"entries":[{"position":1,"player_id":"4821937","display_name":"U","value":100500}]})");
  EXPECT_EQ(Medals(*login->My_Rank_bar), (std::vector<bool>{false, true, false, false}));

  Seconds(Login::kRankRefresh + 0.1f);
  EXPECT_EQ(http->Sent("GET", kTop), 2);
  Seconds(Login::kRankRefresh);
  EXPECT_EQ(http->Sent("GET", kTop), 3);
  // Closed, it waits for the next post again; opening again asks at once.
  login->Rank_Panel_Close();
  Seconds(3 * Login::kRankRefresh);
  EXPECT_EQ(http->Sent("GET", kTop), 3);
  login->Rank_Panel_Open();
  EXPECT_EQ(http->Sent("GET", kTop), 4);
}

TEST_F(LoginTest, TheHudSaysOfflineWhereTheNameStands) {
  const TextLabel& name = *login->NickName_txt;
  Down("POST", kGuests);
  EXPECT_EQ(name.text, "오프라인");
  Seconds(Login::kFirstRetry + 0.1f);
  Reply("POST", kGuests, 201, kGuest);
  EXPECT_EQ(name.text, "오프라인");  // an account, but not signed in yet
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(name.text, "User_4821937");
  // The server goes away: the next sign-in fails for want of it.
  login->Backend_Login_Guest();
  Down("POST", kSessions);
  EXPECT_EQ(name.text, "오프라인");
}

class CloudTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    SignUp();
  }
};

TEST_F(CloudTest, TheCloudCopyNamesItsVersionAndNeverCarriesTheSecret) {
  gm->Get_RealGold(BigNumber(4321));
  login->SaveCloud();
  Reply("GET", kVersions, 200, R"({"current":3,"versions":[]})");
  ScriptedHttp::Exchange* put = http->Waiting("PUT", kSave);
  ASSERT_TRUE(put);
  EXPECT_EQ(*put->Header("If-Match"), "\"3\"");
  EXPECT_EQ(Bearer(*put), "Bearer tok-1");
  std::optional<SaveData> copy = SaveData::FromText(put->request.body, SaveData{});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->My_passward, "");
  EXPECT_EQ(copy->My_Email, "4821937");
  EXPECT_EQ(copy->Gold, gm->Gold);
  EXPECT_EQ(put->request.body.find(kSecret), std::string::npos);
  Reply("PUT", kSave, 200, R"({"version":4})");
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"클라우드에 저장했습니다"});
  EXPECT_EQ(login->cloud_version().value_or(-1), 4);

  // The version is known now: the next save writes at once.
  login->SaveCloud();
  EXPECT_EQ(http->Sent("GET", kVersions), 1);
  ASSERT_TRUE(http->Waiting("PUT", kSave));
  EXPECT_EQ(*http->Waiting("PUT", kSave)->Header("If-Match"), "\"4\"");
}

TEST_F(CloudTest, ANewerCopyElsewhereIsNotOverwritten) {
  login->SaveCloud();
  Reply("GET", kVersions, 200, R"({"current":2,"versions":[]})");
  Reply("PUT", kSave, 409, R"({"code":"conflict","message":"stale","current_version":7})");
  EXPECT_EQ(ShownAlerts(*g),
            std::vector<std::string>{"다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요."});
  EXPECT_EQ(login->cloud_version().value_or(-1), 2);  // still the one this run saw
  Seconds(1.f / 60.f);
  EXPECT_EQ(http->Sent("PUT", kSave), 1);
}

TEST_F(CloudTest, ALoadAppliesTheCopyButKeepsThisDevicesAccount) {
  SaveData other = SaveData::Capture(g->registry);
  other.My_nickname = "Someone";
  other.My_Email = "999";
  other.My_passward = "";
  other.Gold = BigNumber(777);
  other.Dia = 55;
  login->LoadCloud();
  Reply("GET", kSave, 200, other.ToText(), {{"etag", "\"9\""}});
  EXPECT_EQ(gm->Gold, BigNumber(777));
  EXPECT_EQ(gm->Dia, 55);
  EXPECT_EQ(login->My_Email, "4821937");
  EXPECT_EQ(login->My_passward, kSecret);
  EXPECT_EQ(login->My_nickname, "User_4821937");
  EXPECT_EQ(login->cloud_version().value_or(-1), 9);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"클라우드에서 불러왔습니다"});
  // Entering again after the load starts no second autosave or score loop.
  int routines = gm->liveRoutines() + login->liveRoutines();
  login->Game_Enter();
  EXPECT_EQ(gm->liveRoutines() + login->liveRoutines(), routines);
}

TEST_F(CloudTest, AMissingCopyIsReported) {
  login->LoadCloud();
  Reply("GET", kSave, 404, Error("no_save"));
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"클라우드 저장이 없습니다"});
  EXPECT_EQ(login->cloud_version().value_or(-1), 0);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
}

TEST(LoginOfflineTest, WithoutAServerTheGameEntersAtOnceAndTheCloudSaysSo) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  Login& login = *g.registry.login;
  EXPECT_EQ(login.mode(), LoginMode::Enter);
  EXPECT_EQ(g.ui->currentMode, GameMode::Mine);
  EXPECT_TRUE(g.gamemanager->is_gaming);
  EXPECT_EQ(login.last(), "register offline: no server configured");
  login.SaveCloud();
  login.LoadCloud();
  EXPECT_EQ(ShownAlerts(g), (std::vector<std::string>{"오프라인: 클라우드를 사용할 수 없습니다",
                                                      "오프라인: 클라우드를 사용할 수 없습니다"}));
}

TEST_F(LoginTest, TheStartScreenWaitsForEnter) {
  session.reset();
  Start(/*start_screen=*/true);
  test_support::RunResult r = test_support::Run(*session, "enter\n");
  EXPECT_EQ(r.err, "error: line 1: failed: the start screen does not offer Enter\n");
  SignUp();
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(g->ui->currentMode, GameMode::Login);
  EXPECT_FALSE(gm->is_gaming);
  r = test_support::Run(*session, "enter\nget is_gaming\nget login.state\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "is_gaming = true\nlogin.state = Enter\n");
  EXPECT_EQ(g->ui->currentMode, GameMode::Mine);
}

TEST_F(LoginTest, TheConsoleShowsTheAccountButNeverItsSecret) {
  SignUp();
  Seconds(1.05f);
  Reply("POST", kStats, 200, R"({"name":"Gold","value":0})");
  Seconds(1.55f);
  Reply(
      "GET", kTop, 200,
      R"({"total":1,"entries":[{"position":0,"player_id":"1","display_name":"Alpha","value":120000}]})");
  test_support::RunResult r = test_support::Run(
      *session,
      "get login.state\nget login.name\nget login.player\nget login.online\nget login.last\n"
      "get rank.count\nget rank.rows\nget rank.mine\nget cloud.version\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out,
            "login.state = Enter\nlogin.name = User_4821937\nlogin.player = 4821937\n"
            "login.online = yes\nlogin.last = leaderboard 200\nrank.count = 1\n"
            "rank.rows = 1\n  1 Alpha " +
                Gamemanager::BigNumber_change(Gamemanager::Uncry(120000)) +
                "\nrank.mine = 0 0\ncloud.version = unknown\n");

  // Nothing the console prints carries the secret or the token.
  std::string every;
  std::istringstream names(test_support::Run(*session, "get names\n").out);
  for (std::string name; std::getline(names, name);) {
    if (name.find("..") != std::string::npos) continue;  // a family: its members come alike
    every += test_support::Run(*session, "get " + name + "\n").out;
  }
  every += test_support::Run(*session, "dump\nhelp\n").out;
  EXPECT_EQ(every.find(kSecret), std::string::npos);
  EXPECT_EQ(every.find("tok-1"), std::string::npos);
}

TEST_F(LoginTest, OnlineWaitPlaysUntilTheExchangeIsOver) {
  Reply("POST", kGuests, 201, kGuest);
  // The sign-in follows 0.4 s later: the wait covers it, then stops at the unanswered request.
  test_support::RunResult r = test_support::Run(*session, "online wait 0.2\n");
  EXPECT_EQ(r.err, "error: line 1: failed: still waiting for the server\n");
  EXPECT_EQ(http->Sent("POST", kSessions), 1);
  ASSERT_TRUE(http->Answer("POST", kSessions, 200, kSession));
  r = test_support::Run(*session, "online wait 0.2\n");
  EXPECT_EQ(r.failures, 1);  // the profile is asked for only now, and nobody answers it
  ASSERT_TRUE(http->Answer("GET", "/v1/profile", 200, kProfile));
  r = test_support::Run(*session, "online wait\nget login.online\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "login.online = yes\n");
  EXPECT_EQ(http->Pending(), 0);

  const struct {
    const char* line;
    const char* error;
  } bad[] = {
      {"online", "usage: online wait [SECONDS]"},
      {"online wait soon", "bad duration 'soon' (usage: online wait [SECONDS])"},
      {"online wait -1", "bad duration '-1' (usage: online wait [SECONDS])"},
      {"cloud", "usage: cloud save|load"},
      {"cloud sync", "unknown cloud action 'sync' (usage: cloud save|load)"},
      {"rank close", "usage: rank open"},
      {"enter now", "usage: enter"},
  };
  for (const auto& c : bad) {
    r = test_support::Run(*session, std::string(c.line) + "\n");
    EXPECT_EQ(r.err, "error: line 1: " + std::string(c.error) + "\n") << c.line;
  }
}

}  // namespace

namespace {

// Where the game finds its server: the command line first, then the data directory's setting.
TEST(LoginServerSettingTest, TheAddressComesFromTheOptionElseFromServerTxt) {
  const struct {
    const char* option;
    const char* file;  // nullptr: no server.txt
    const char* url;   // the address used; "" offline
    const char* error;
  } cases[] = {
      {"", nullptr, "", ""},
      {"", "  http://127.0.0.1:9  \nignored\n", "http://127.0.0.1:9", ""},
      {"http://127.0.0.1:8", "http://127.0.0.1:9\n", "http://127.0.0.1:8", ""},
      {"", "\n", "", ""},
      {"127.0.0.1:9", nullptr, "",
       "cannot use the server '127.0.0.1:9': it must start with http:// or https://"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " | " + (c.file ? c.file : "(none)"));
    test_support::TempDir dir;
    if (c.file) test_support::WriteText(dir.path() / "server.txt", c.file);
    SessionOptions options{.data_dir = dir.path(), .seed = 7};
    options.server_url = c.option;
    std::string error;
    std::unique_ptr<Session> s = Session::Create(options, error);
    EXPECT_EQ(error, c.error);
    if (*c.error) {
      EXPECT_FALSE(s);
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->server_url(), c.url);
    EXPECT_EQ(s->game().http != nullptr, *c.url != '\0');
  }
}

}  // namespace
