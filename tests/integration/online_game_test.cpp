// The whole online flow against the real veinstrike-server process on a loopback port: the first
// start makes a guest account, a restart signs in with it, a server that forgot the account or is
// down never costs the player their game or the account, the ranking shows the server's players,
// and two devices on one account cannot overwrite each other's cloud save. Then the game against
// a server that answers badly on purpose: it always plays.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "../headless/test_session.h"
#include "../support/fault_server.h"
#include "../support/server_process.h"
#include "core/gamemanager.h"
#include "net/http_client.h"
#include "persistence/login.h"
#include "ui/popups.h"

namespace {

using json = nlohmann::json;
using test_support::ReadText;
using test_support::ServerProcess;
using test_support::ShownAlerts;
using test_support::TempDir;

// The score ceiling off too: the other players post scores no account that young could have.
const std::vector<std::string> kNoLimits = {"--rate-ip",      "0", "--rate-register", "0",
                                            "--rate-account", "0", "--score-ceiling", "off"};

class OnlineGame : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(); }

  void StartServer(int port = 0) {
    server = std::make_unique<ServerProcess>(VS_SERVER_BINARY, server_dir.path(), port, kNoLimits);
    ASSERT_TRUE(server->running()) << server->output();
    http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  // A game on its start screen that talks to `url`.
  std::unique_ptr<Session> Play(const std::filesystem::path& data, const std::string& url) {
    std::string error;
    std::unique_ptr<Session> s = Session::Create(
        SessionOptions{.data_dir = data, .seed = 7, .server_url = url, .start_screen = true},
        error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  // Runs console lines that must all succeed.
  static void Do(Session& s, const std::string& lines) {
    test_support::RunResult r = test_support::Run(s, lines);
    EXPECT_EQ(r.failures, 0) << lines << "\n" << r.err;
  }
  static std::string Get(Session& s, const std::string& name) {
    test_support::RunResult r = test_support::Run(s, "get " + name + "\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    std::string prefix = name + " = ";
    std::string line = r.out.substr(0, r.out.find('\n'));
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : r.out;
  }
  static json SavedRecord(const TempDir& dir) { return json::parse(ReadText(dir.save_file())); }

  // Requests the server has logged, by "METHOD PATH".
  int Logged(const std::string& request) const {
    std::string log = ReadText(server_dir.path() / "requests.log");
    int n = 0;
    for (size_t at = log.find(request + " "); at != std::string::npos;
         at = log.find(request + " ", at + 1))
      n++;
    return n;
  }

  // A player of the server's other than the game's, with a posted score.
  void OtherPlayer(int score) {
    auto reg = http->Post("/v1/guests", "{}", "application/json");
    ASSERT_TRUE(reg && reg->status == 201);
    json guest = json::parse(reg->body);
    auto signin = http->Post(
        "/v1/sessions", json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump(),
        "application/json");
    ASSERT_TRUE(signin && signin->status == 200);
    std::string token = json::parse(signin->body)["token"];
    auto post = http->Post("/v1/stats", {{"Authorization", "Bearer " + token}},
                           json{{"name", "Gold"}, {"value", score}}.dump(), "application/json");
    ASSERT_TRUE(post && post->status == 200) << (post ? post->body : "no answer");
  }

  TempDir server_dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<httplib::Client> http;
};

TEST_F(OnlineGame, FirstStartRegistersSignsInEntersAndPosts) {
  TempDir dir;
  std::unique_ptr<Session> s = Play(dir.path(), server->url());
  EXPECT_EQ(Get(*s, "login.state"), "Loading");
  Do(*s, "online wait\n");
  EXPECT_EQ(Get(*s, "login.state"), "Enter");
  EXPECT_EQ(Get(*s, "login.online"), "yes");
  EXPECT_TRUE(std::regex_match(Get(*s, "login.name"), std::regex("User_[0-9]+")));
  EXPECT_EQ(Logged("POST /v1/guests"), 1);
  EXPECT_EQ(Logged("POST /v1/sessions"), 1);
  // The new account is on disk before anything else can happen to the game.
  json saved = SavedRecord(dir);
  EXPECT_EQ(saved["My_Email"], Get(*s, "login.player"));
  EXPECT_EQ(saved["My_nickname"], Get(*s, "login.name"));
  EXPECT_TRUE(
      std::regex_match(saved["My_passward"].get<std::string>(), std::regex("[0-9a-f]{64}")));

  Do(*s, "enter\nrun 1.2\nonline wait\n");
  EXPECT_EQ(s->game().registry.gamemanager->gameMode, GameMode::Mine);
  EXPECT_EQ(Logged("POST /v1/stats"), 1);
  auto top = http->Get("/v1/leaderboards/Gold?start=0&count=50");
  ASSERT_TRUE(top && top->status == 200);
  EXPECT_EQ(json::parse(top->body)["entries"][0]["display_name"], Get(*s, "login.name"));
}

TEST_F(OnlineGame, ARestartSignsInWithTheSavedAccount) {
  TempDir dir;
  std::string player;
  {
    std::unique_ptr<Session> s = Play(dir.path(), server->url());
    Do(*s, "online wait\n");
    player = Get(*s, "login.player");
  }
  std::unique_ptr<Session> s = Play(dir.path(), server->url());
  Do(*s, "online wait\n");
  EXPECT_EQ(Get(*s, "login.player"), player);
  EXPECT_EQ(Get(*s, "login.online"), "yes");
  EXPECT_EQ(Get(*s, "login.state"), "Enter");
  EXPECT_EQ(Logged("POST /v1/guests"), 1);
  EXPECT_EQ(Logged("POST /v1/sessions"), 2);
}

// A server started on an empty data directory knows no one: the game confirms the refusal a
// while later, keeps the account beside the save and plays on with a fresh guest; back on the
// server that knows the account, it takes the account back.
TEST_F(OnlineGame, AServerThatForgotTheAccountCostsNoAccount) {
  TempDir dir;
  std::string player;
  {
    std::unique_ptr<Session> s = Play(dir.path(), server->url());
    Do(*s, "online wait\n");
    player = Get(*s, "login.player");
  }
  TempDir other_dir;
  ServerProcess other(VS_SERVER_BINARY, other_dir.path(), 0, kNoLimits);
  ASSERT_TRUE(other.running());
  {
    std::unique_ptr<Session> s = Play(dir.path(), other.url());
    Do(*s, "online wait\n");
    EXPECT_EQ(Get(*s, "login.player"), player);  // one refusal gives nothing up
    EXPECT_EQ(Get(*s, "login.state"), "Enter");
    EXPECT_EQ(Get(*s, "login.online"), "no");
    Do(*s, "enter\nrun 31\nonline wait\n");
    EXPECT_EQ(Get(*s, "login.online"), "yes");
    EXPECT_NE(Get(*s, "login.player"), player);
    EXPECT_EQ(Get(*s, "login.kept"), player);
    Do(*s, "save\n");
    EXPECT_EQ(SavedRecord(dir)["My_Email"], Get(*s, "login.player"));
  }
  std::unique_ptr<Session> s = Play(dir.path(), server->url());
  Do(*s, "online wait\n");
  EXPECT_EQ(Get(*s, "login.player"), player);
  EXPECT_EQ(Get(*s, "login.online"), "yes");
  EXPECT_EQ(Get(*s, "login.kept"), "none");
  EXPECT_EQ(SavedRecord(dir)["My_Email"], player);
}

TEST_F(OnlineGame, AServerThatIsDownCostsNeitherThePlayNorTheAccount) {
  TempDir dir;
  std::string player;
  {
    std::unique_ptr<Session> s = Play(dir.path(), server->url());
    Do(*s, "online wait\n");
    player = Get(*s, "login.player");
  }
  int port = server->port();
  server->Stop();

  std::unique_ptr<Session> s = Play(dir.path(), "http://127.0.0.1:" + std::to_string(port));
  Do(*s, "online wait\n");
  EXPECT_EQ(Get(*s, "login.state"), "Enter");
  EXPECT_EQ(Get(*s, "login.online"), "no");
  Do(*s, "enter\nrun 3\nsave\n");
  EXPECT_EQ(s->game().registry.gamemanager->gameMode, GameMode::Mine);
  EXPECT_EQ(SavedRecord(dir)["My_Email"], player);

  StartServer(port);
  // The background retries back off; within a few minutes of play the game is online again.
  for (int i = 0; i < 30 && Get(*s, "login.online") != "yes"; i++) Do(*s, "run 10\nonline wait\n");
  EXPECT_EQ(Get(*s, "login.online"), "yes");
  EXPECT_EQ(Get(*s, "login.player"), player);
  EXPECT_EQ(Logged("POST /v1/guests"), 1) << "the account was abandoned";
}

TEST_F(OnlineGame, TheRankingShowsTheServersPlayers) {
  // Eleven others: three above the player, eight below.
  for (int score : {990000, 880000, 770000}) OtherPlayer(score);
  for (int i = 0; i < 8; i++) OtherPlayer(10000 + i);
  TempDir dir;
  std::unique_ptr<Session> s = Play(dir.path(), server->url());
  Do(*s, "online wait\n");
  s->game().registry.gamemanager->ALL_Accum_Gold = test_support::N("123456789");  // code 412345
  Do(*s, "enter\nrun 3\nonline wait\n");
  EXPECT_EQ(Get(*s, "rank.count"), "12");
  EXPECT_EQ(Get(*s, "rank.mine"), "4 123.45M");

  Do(*s, "rank open\n");
  Login& login = *s->game().registry.login;
  ASSERT_EQ(login.GlobarRank_bars.size(), 50u);
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ(login.GlobarRank_bars[size_t(i)]->gameObject()->activeSelf(), i < 12) << "row " << i;
  }
  for (int g = 0; g < 3; g++) {
    EXPECT_TRUE(login.GlobarRank_bars[size_t(g)]->Rank_Img_objs[size_t(g)]->activeSelf());
  }
  Rank_Bar& mine = *login.GlobarRank_bars[3];
  EXPECT_TRUE(mine.Rank_Img_objs[3]->activeSelf());
  EXPECT_EQ(mine.EtcRank_txt->text, "4");
  EXPECT_EQ(mine.Name_txt->text, login.My_nickname);
  EXPECT_EQ(mine.Panel_img->color, mine.colors[1]);
  EXPECT_EQ(login.GlobarRank_bars[4]->Panel_img->color, mine.colors[0]);
  EXPECT_TRUE(s->game().registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
}

TEST_F(OnlineGame, TwoDevicesOnOneVersionCannotOverwriteEachOther) {
  TempDir phone, tablet;
  std::unique_ptr<Session> a = Play(phone.path(), server->url());
  Do(*a, "online wait\nenter\ncloud save\nonline wait\n");
  EXPECT_EQ(Get(*a, "cloud.version"), "1");
  // The tablet is the same account, from a copy of the phone's save.
  std::filesystem::create_directories(tablet.saves());
  std::filesystem::copy_file(phone.save_file(), tablet.save_file());
  std::unique_ptr<Session> b = Play(tablet.path(), server->url());
  Do(*b, "online wait\nenter\ncloud load\nonline wait\n");
  EXPECT_EQ(Get(*b, "cloud.version"), "1");

  // Both now write over version 1: the first wins, the second is told and changes nothing.
  Do(*a, "give dia 777\ncloud save\nonline wait\n");
  Do(*b, "cloud save\nonline wait\n");
  EXPECT_EQ(Get(*a, "cloud.version"), "2");
  std::vector<std::string> told = ShownAlerts(b->game());
  EXPECT_NE(
      std::find(told.begin(), told.end(), "다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요."),
      told.end());

  // The cloud holds the phone's record, and never the account's secret.
  json account = SavedRecord(phone);
  auto signin = http->Post(
      "/v1/sessions",
      json{{"player_id", account["My_Email"]}, {"secret", account["My_passward"]}}.dump(),
      "application/json");
  ASSERT_TRUE(signin && signin->status == 200);
  std::string token = json::parse(signin->body)["token"];
  auto cloud = http->Get("/v1/saves/mysave", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(cloud && cloud->status == 200);
  EXPECT_EQ(cloud->get_header_value("ETag"), "\"2\"");
  json record = json::parse(cloud->body);
  EXPECT_EQ(record["Dia"], a->game().registry.gamemanager->Dia);
  EXPECT_EQ(record["My_passward"], "");
  EXPECT_EQ(record["My_Email"], account["My_Email"]);
}

// The first cloud save of a device that never loaded names no version the server holds: another
// device's newer save is refused, not overwritten, and the player is asked what to do.
TEST_F(OnlineGame, ADeviceThatNeverLoadedCannotOverwriteANewerSave) {
  TempDir phone, tablet;
  std::unique_ptr<Session> a = Play(phone.path(), server->url());
  Do(*a, "online wait\nenter\nsave\n");
  // The tablet is the same account, from a copy of the phone's save made before any cloud save.
  std::filesystem::create_directories(tablet.saves());
  std::filesystem::copy_file(phone.save_file(), tablet.save_file());
  Do(*a, "give gold 1000000\ncloud save\nonline wait\n");
  EXPECT_EQ(Get(*a, "cloud.version"), "1");

  std::unique_ptr<Session> b = Play(tablet.path(), server->url());
  Do(*b, "online wait\nenter\ngive gold 5\ncloud save\nonline wait\n");
  EXPECT_EQ(Get(*b, "cloud.version"), "unknown");
  EXPECT_EQ(Get(*b, "login.ask"),
            "다른 기기에서 더 최근에 저장했습니다. 불러오면 이 기기의 진행이 바뀌고, 덮어쓰면 다른 "
            "기기의 진행이 사라집니다 [1 불러오기] [2 덮어쓰기] [3 취소]");
  // Loading first brings the phone's gold.
  Do(*b, "answer 1\nonline wait\n");
  EXPECT_EQ(Get(*b, "cloud.version"), "1");
  EXPECT_EQ(b->game().registry.gamemanager->Gold, a->game().registry.gamemanager->Gold);
}

// A damaged copy in the cloud is refused whole, by the rule of the save file.
TEST_F(OnlineGame, ADamagedCloudCopyChangesNothing) {
  TempDir dir;
  std::unique_ptr<Session> s = Play(dir.path(), server->url());
  Do(*s, "online wait\nenter\ngive gold 1234\ncloud save\nonline wait\n");
  json account = SavedRecord(dir);
  auto signin = http->Post(
      "/v1/sessions",
      json{{"player_id", account["My_Email"]}, {"secret", account["My_passward"]}}.dump(),
      "application/json");
  ASSERT_TRUE(signin && signin->status == 200);
  std::string token = json::parse(signin->body)["token"];
  json damaged = account;
  damaged["Gold"] = {{"s_digits", "1000000000"}, {"s_exponent", 0}};
  damaged["Dia"] = "9999";
  auto put =
      http->Put("/v1/saves/mysave", {{"Authorization", "Bearer " + token}, {"If-Match", "\"1\""}},
                damaged.dump(), "application/octet-stream");
  ASSERT_TRUE(put && put->status == 200) << (put ? put->body : "no answer");
  Do(*s, "cloud load\nonline wait\n");
  EXPECT_EQ(s->game().registry.gamemanager->Gold, 1234);
  EXPECT_EQ(Get(*s, "cloud.version"), "1");
  std::vector<std::string> told = ShownAlerts(s->game());
  EXPECT_NE(std::find(told.begin(), told.end(), "클라우드 저장이 손상되어 불러오지 못했습니다"),
            told.end());
}

bool Told(Session& s, const std::string& alert) {
  std::vector<std::string> told = ShownAlerts(s.game());
  return std::find(told.begin(), told.end(), alert) != told.end();
}

// The account moves to a new phone with a one-time code: a wrong code and a used one change
// nothing; the right one brings the account and its progress, and the old phone's sign-in stops
// working.
TEST_F(OnlineGame, AnAccountMovesToANewDeviceWithItsProgress) {
  TempDir old_phone, new_phone;
  std::unique_ptr<Session> a = Play(old_phone.path(), server->url());
  Do(*a, "online wait\nenter\ngive gold 777777\ngive dia 55\ntransfer code\nonline wait\n");
  const std::string code = Get(*a, "transfer.code");
  EXPECT_TRUE(std::regex_match(code, std::regex("[2-9A-HJKMNP-Z]{4}(-[2-9A-HJKMNP-Z]{4}){2}")))
      << code;
  EXPECT_EQ(Get(*a, "transfer.expires"), "86400");
  EXPECT_EQ(Get(*a, "cloud.version"), "1");  // the progress went to the cloud first
  const std::string player = Get(*a, "login.player");
  const json old_account = SavedRecord(old_phone);

  std::unique_ptr<Session> b = Play(new_phone.path(), server->url());
  Do(*b, "online wait\nenter\ngive gold 5\n");
  const std::string new_guest = Get(*b, "login.player");
  Do(*b, "transfer redeem 2345-6789-ABCD\nanswer 1\nonline wait\n");
  EXPECT_TRUE(Told(*b, "코드를 찾을 수 없습니다. 이미 사용했거나 잘못된 코드입니다"));
  EXPECT_EQ(Get(*b, "login.player"), new_guest);

  Do(*b, "transfer redeem " + code + "\nanswer 1\nonline wait\n");
  EXPECT_EQ(Get(*b, "login.player"), player);
  EXPECT_EQ(Get(*b, "login.online"), "yes");
  EXPECT_EQ(b->game().registry.gamemanager->Gold, 777777);
  EXPECT_EQ(b->game().registry.gamemanager->Dia, 55);
  json moved = SavedRecord(new_phone);
  EXPECT_EQ(moved["My_Email"], player);
  EXPECT_TRUE(
      std::regex_match(moved["My_passward"].get<std::string>(), std::regex("[0-9a-f]{64}")));
  EXPECT_NE(moved["My_passward"], old_account["My_passward"]);

  Do(*b, "transfer redeem " + code + "\nanswer 1\nonline wait\n");
  EXPECT_TRUE(Told(*b, "코드를 찾을 수 없습니다. 이미 사용했거나 잘못된 코드입니다"));
  EXPECT_EQ(Get(*b, "login.player"), player);

  // The old phone's token and secret are refused from now on: its first score post finds out,
  // and half a minute later it plays on as a new guest, the moved account kept aside.
  Do(*a, "run 1\nonline wait\n");
  EXPECT_EQ(Get(*a, "login.online"), "no");
  EXPECT_EQ(Get(*a, "login.message"), "서버가 계정을 확인하지 못했습니다. 잠시 후 다시 확인합니다");
  Do(*a, "run 31\nonline wait\n");
  EXPECT_EQ(Get(*a, "login.online"), "yes");
  EXPECT_NE(Get(*a, "login.player"), player);
  EXPECT_EQ(Get(*a, "login.kept"), player);
  auto signin = http->Post(
      "/v1/sessions", json{{"player_id", player}, {"secret", old_account["My_passward"]}}.dump(),
      "application/json");
  ASSERT_TRUE(signin);
  EXPECT_EQ(signin->status, 401);
}

TEST(OnlineTransfer, AnExpiredCodeIsRefused) {
  TempDir server_dir, old_phone, new_phone;
  std::vector<std::string> flags = kNoLimits;
  flags.insert(flags.end(), {"--transfer-code-ttl", "1"});
  ServerProcess server(VS_SERVER_BINARY, server_dir.path(), 0, flags);
  ASSERT_TRUE(server.running()) << server.output();
  auto play = [&](const TempDir& dir) {
    std::string error;
    std::unique_ptr<Session> s = Session::Create(
        SessionOptions{.data_dir = dir.path(), .seed = 7, .server_url = server.url()}, error);
    EXPECT_TRUE(s) << error;
    return s;
  };
  std::unique_ptr<Session> a = play(old_phone);
  test_support::RunResult r = test_support::Run(*a, "online wait\ntransfer code\nonline wait\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  std::string code = test_support::Run(*a, "get transfer.code\n").out.substr(16, 14);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the server's clock, in seconds
  std::unique_ptr<Session> b = play(new_phone);
  std::string guest = test_support::Run(*b, "online wait\nget login.player\n").out;
  r = test_support::Run(*b, "transfer redeem " + code + "\nanswer 1\nonline wait\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_TRUE(Told(*b, "코드의 유효 시간이 지났습니다. 새 코드를 받아 주세요")) << code;
  EXPECT_EQ(test_support::Run(*b, "get login.player\n").out, guest);
}

// Whatever a server answers, the game reaches its mine: with no answer it plays offline, and
// with an answer that is no account the start screen's error offers offline play.
TEST(OnlineGameFaults, EveryBadServerStillLetsThePlayerIn) {
  const char* faults[] = {"/huge-claim",   "/endless",      "/endless-chunks", "/drip",
                          "/drip-headers", "/header-flood", "/html",           "/redirect",
                          "/garbage",      "/close"};
  net::Limits limits;
  limits.deadline = std::chrono::milliseconds(400);
  for (const char* fault : faults) {
    SCOPED_TRACE(fault);
    test_support::FaultServer bad(fault);
    TempDir dir;
    SessionOptions options{.data_dir = dir.path(), .seed = 7, .start_screen = true};
    options.make_http = [&] { return net::MakeHttpClient(bad.url(), nullptr, limits); };
    std::string error;
    std::unique_ptr<Session> s = Session::Create(options, error);
    ASSERT_TRUE(s) << error;
    test_support::RunResult r = test_support::Run(*s, "online wait 5\nget login.state\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    EXPECT_TRUE(r.out == "login.state = Enter\n" || r.out == "login.state = Error\n") << r.out;
    r = test_support::Run(*s, "enter\nrun 2\nget is_gaming\nget login.online\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    EXPECT_EQ(r.out, "is_gaming = true\nlogin.online = no\n");
    EXPECT_EQ(s->game().registry.gamemanager->gameMode, GameMode::Mine);
  }
}

}  // namespace
