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

// Two tests search whole texts for this value, the body of a cloud save and everything the console
// prints, so it must be a string that could not turn up there for any other reason.
constexpr const char* kSecret = "5f06f73dcef6cd2d77dd8c155d348c061ea4d79523103408652ef05dc7a16053";
// The player id and name here recur in kSession, kProfile and many expectations written out as
// literals, so a change to one has to be made in all of them.
const std::string kGuest = R"({"player_id":"4821937","secret":")" + std::string(kSecret) +
                           R"(","display_name":"User_4821937"})";
// The token is what the Bearer checks look for. Tests that sign in more than once hand out other
// tokens, such as tok-2 or tok-9, to tell which sign-in a later request relied on.
const std::string kSession = R"({"player_id":"4821937","token":"tok-1","expires_in":86400})";
const std::string kProfile = R"({"player_id":"4821937","display_name":"User_4821937"})";

const std::string kGuests = "/v1/guests";
const std::string kSessions = "/v1/sessions";
// One path serves two exchanges, told apart by the method: POST sends the player's score and GET
// reads it back. Counts and answers therefore always name both method and path.
const std::string kStats = "/v1/stats";
const std::string kTop = "/v1/leaderboards/Gold?start=0&count=50";
const std::string kAround = "/v1/leaderboards/Gold/around-me?count=1";
const std::string kSave = "/v1/saves/mysave";
// Used only to check that a cloud save does not ask the server which version is current.
const std::string kVersions = "/v1/saves/mysave/versions";

// The code is the part that matters to the tests: the login repeats it after the step and the
// status, as in "sign-in 503 internal".
std::string Error(const std::string& code) {
  return R"({"code":")" + code + R"(","message":"refused"})";
}

// Fixture for a game whose server is the test itself. Every request waits in the scripted client
// until Reply or Down settles it, so a test can look at the state between any two steps of an
// exchange. All sessions of one test share one data directory, which is how a restart finds the
// earlier save.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  // Builds a session over the test's directory and points http, g, login and gm into it.
  // References taken from an earlier session do not survive this call, and the new client starts
  // with its request counts at zero.
  void Start(bool start_screen = false) {
    SessionOptions options{.data_dir = dir.path(), .seed = 7};
    options.start_screen = start_screen;
    // Ownership of the client leaves with the return value. The raw pointer kept in http is the
    // test's handle for answering requests and is good only while that client lives.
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
    gm = g->registry.gamemanager;
  }
  // The save comes first because the next session can know only what is on disk. The old session
  // is dropped before Start, since assigning over it there would build the new one on the same
  // directory while the old one was still alive.
  void Restart(bool start_screen = false) {
    ASSERT_TRUE(g->Save());
    session.reset();
    Start(start_screen);
  }

  // Game time in frames of 1/60 s; answers given so far are delivered in the first.
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest frame, and the lower bound makes even a tiny time step
    // once. For example 0.45 s gives 27 frames, and 0.001 s, which rounds to none, still gives
    // one.
    int frames = std::max(1, int(s * 60.f + 0.5f));
    for (int i = 0; i < frames; i++) g->Step(1.f / 60.f);
  }
  // Settles a waiting request with the given status, body and headers. If no request with this
  // method and path is waiting the test fails and lists those that are, so a call also asserts
  // that the game has sent the request by now.
  void Reply(const std::string& method, const std::string& path, int status,
             const std::string& body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    ASSERT_TRUE(http->Answer(method, path, status, body, std::move(headers)))
        << "no " << method << " " << path << " waiting; waiting:\n"
        << http->Unanswered();
    // The game handles the answer inside this frame, so the caller can check the result, or answer
    // a follow-up request, on its very next line. The frame also counts towards any wait measured
    // afterwards.
    Seconds(1.f / 60.f);
  }
  // The counterpart of Reply for a server that gives no answer at all. The login reports this as
  // "offline: Connection refused" rather than with a status.
  void Down(const std::string& method, const std::string& path) {
    ASSERT_TRUE(http->Unreachable(method, path)) << "no " << method << " " << path;
    Seconds(1.f / 60.f);
  }
  // A new player's first start carried through to a signed-in game.
  void SignUp() {
    Reply("POST", kGuests, 201, kGuest);
    // The sign-in is sent 0.4 s after a registration is answered, so these 27 frames must pass
    // before there is a session request to reply to. The profile in turn is asked for only once
    // the session has been answered.
    Seconds(0.45f);
    Reply("POST", kSessions, 200, kSession);
    Reply("GET", "/v1/profile", 200, kProfile);
  }
  // A request without the header yields an empty string, so a comparison with an expected token
  // fails cleanly instead of dereferencing a null pointer.
  std::string Bearer(const ScriptedHttp::Exchange& e) {
    const std::string* h = e.Header("Authorization");
    return h ? *h : std::string();
  }
  // Reads the save file itself, not the running game, and so shows what a crash at this moment
  // would leave behind. A file that cannot be read gives a default record, which then fails the
  // caller's comparison.
  SaveData SavedRecord() {
    std::optional<SaveData> d = SaveData::FromText(ReadText(dir.save_file()), SaveData{});
    return d.value_or(SaveData{});
  }

  // Declared before session, and members are destroyed in reverse order, so the directory outlives
  // the session that uses it.
  test_support::TempDir dir;
  std::unique_ptr<Session> session;
  ScriptedHttp* http = nullptr;
  GameScene* g = nullptr;
  Login* login = nullptr;
  Gamemanager* gm = nullptr;
};

// Follows a new player through the whole chain: registration, save to disk, sign-in, entry into
// the game, profile. Each check sits between two answers, so it pins down what has and has not
// happened at that point.
TEST_F(LoginTest, FirstStartRegistersSavesAtOnceAndSignsInLater) {
  EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Login);
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  // No frame has been stepped yet: the registration already goes out while the session is being
  // created.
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

  // The two waits bracket the 0.4 s delay before the sign-in: with the frame spent in Reply, 0.3 s
  // falls short of it and a further 0.15 s passes it.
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
  EXPECT_EQ(g->registry.ui_m->currentMode,
            GameMode::Mine);  // no start screen here: entered by itself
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
  // With a saved account the sign-in goes out during start-up. The 0.4 s delay applies after a
  // registration, so no time needs to pass here.
  ASSERT_EQ(http->Sent("POST", kSessions), 1);
  Json body = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(body["player_id"], "4821937");
  EXPECT_EQ(body["secret"], kSecret);
  EXPECT_EQ(login->mode(), LoginMode::Loading);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(login->My_Email, "4821937");
}

// One refusal gives nothing up: the game plays offline and asks again a while later. Only a second
// refusal replaces the account, and the old one is kept beside the save first.
TEST_F(LoginTest, ARefusedAccountIsGivenUpOnlyWhenASecondSignInConfirmsIt) {
  SignUp();
  Restart();
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  EXPECT_EQ(login->mode(), LoginMode::Enter);  // offline play, at once
  EXPECT_FALSE(login->online());
  EXPECT_EQ(login->message(), "서버가 계정을 확인하지 못했습니다. 잠시 후 다시 확인합니다");
  EXPECT_EQ(http->Sent("POST", kGuests), 0);
  EXPECT_EQ(SavedRecord().My_Email, "4821937");
  // The wait is bracketed again: one frame in Reply plus kFirstConfirm less 0.2 s is still too
  // early for the second sign-in, and 0.3 s more is enough.
  Seconds(Login::kFirstConfirm - 0.2f);
  EXPECT_EQ(http->Sent("POST", kSessions), 1);
  Seconds(0.3f);
  ASSERT_EQ(http->Sent("POST", kSessions), 2);

  Reply("POST", kSessions, 401, Error("bad_credentials"));
  // Kept before anything can replace it.
  OnlineState kept = OnlineState::Read(dir.saves() / "online.json");
  ASSERT_TRUE(kept.kept);
  EXPECT_EQ(*kept.kept, (Kept_Account{"User_4821937", "4821937", kSecret}));
  ASSERT_EQ(http->Sent("POST", kGuests), 1);
  Reply("POST", kGuests, 201,
        R"({"player_id":"777001","secret":"ab12","display_name":"User_777001"})");
  SaveData saved = SavedRecord();
  EXPECT_EQ(saved.My_Email, "777001");
  EXPECT_EQ(saved.My_passward, "ab12");
  EXPECT_EQ(ShownAlerts(*g),
            std::vector<std::string>{"서버에서 이전 계정을 찾지 못해 새 계정을 만들었습니다. 이전 "
                                     "계정은 이 기기에 보관합니다"});
  Seconds(0.45f);
  Json body = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(body["player_id"], "777001");
  // The console names the kept account by its player id alone.
  EXPECT_EQ(test_support::Run(*session, "get login.kept\n").out, "login.kept = 4821937\n");
}

// A server that refuses every sign-in (one restored without its key file) costs one registration
// per confirmation, each confirmation waiting twice as long as the one before: never a loop. The
// account kept aside stays the player's first one.
TEST_F(LoginTest, AServerThatRefusesEveryoneNeverStartsARegistrationLoop) {
  SignUp();
  Restart();
  int registered = 0;
  std::vector<float> registered_at;
  float now = 0.f;
  // 1200 s holds the five growing waits, 30 + 60 + 120 + 240 + 480 = 930 s, but not a sixth of 960
  // s, which would end near 1890 s. That is why exactly five registrations are expected. Each pass
  // answers whichever request is waiting and then plays half a second.
  while (now < 1200.f) {
    if (http->Waiting("POST", kSessions)) {
      Reply("POST", kSessions, 401, Error("bad_credentials"));
    } else if (http->Waiting("POST", kGuests)) {
      // Every registration gets its own id and secret, 900001 and s900001 for the first. The kept
      // account checked at the end can therefore not be confused with one of these later accounts.
      std::string id = std::to_string(900000 + ++registered);
      Reply("POST", kGuests, 201,
            R"({"player_id":")" + id + R"(","secret":"s)" + id + R"(","display_name":"User_)" + id +
                R"("})");
      registered_at.push_back(now);
    }
    Seconds(0.5f);
    now += 0.5f;
  }
  // Confirmations after 30, 60, 120, 240 and 480 s (plus the 0.4 s before each sign-in).
  EXPECT_EQ(registered, 5);
  ASSERT_EQ(registered_at.size(), 5u);
  EXPECT_NEAR(registered_at[0], 30.f, 1.f);
  // The gap between the fourth and the fifth registration isolates the last wait. The tolerance of
  // 2 s takes in the half-second steps of the loop and the 0.4 s before the new account's sign-in.
  EXPECT_NEAR(registered_at[4] - registered_at[3], 480.f, 2.f);
  ASSERT_TRUE(login->kept_account());
  EXPECT_EQ(login->kept_account()->My_Email, "4821937");
}

// A later sign-in with the kept account that works gives it back.
TEST_F(LoginTest, TheKeptAccountComesBackWhenItSignsInAgain) {
  SignUp();
  Restart();
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  // The first refusal has only started offline play. This wait leads to the second sign-in, whose
  // refusal is what sets the account aside.
  Seconds(Login::kFirstConfirm + 0.1f);
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  Reply("POST", kGuests, 201,
        R"({"player_id":"777001","secret":"ab12","display_name":"User_777001"})");
  Seconds(0.45f);
  Reply("POST", kSessions, 200, R"({"player_id":"777001","token":"tok-9","expires_in":86400})");
  // Signed in with the new account, the game tries the kept one once: still refused, still kept.
  ASSERT_EQ(http->Sent("POST", kSessions), 4);
  // The fourth sign-in since the restart: the saved account, its confirmation, the new account,
  // and now the kept one. The body must be read to know whose it is, because all four go to the
  // same path.
  Json tried = Json::parse(http->Waiting("POST", kSessions)->request.body);
  EXPECT_EQ(tried["player_id"], "4821937");
  EXPECT_EQ(tried["secret"], kSecret);
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  EXPECT_EQ(login->My_Email, "777001");
  EXPECT_TRUE(login->kept_account());

  // The server is put right; at the next start the kept account signs in again.
  Restart();
  // Two sign-ins run one after the other here. The first answer is for the current account,
  // 777001, and the frame inside Reply is enough for the kept account's request to be waiting when
  // the second answer is given.
  Reply("POST", kSessions, 200, R"({"player_id":"777001","token":"tok-10","expires_in":86400})");
  Reply("POST", kSessions, 200, kSession);
  EXPECT_EQ(login->My_Email, "4821937");
  EXPECT_EQ(login->My_passward, kSecret);
  EXPECT_EQ(login->My_nickname, "User_4821937");
  EXPECT_TRUE(login->online());
  EXPECT_FALSE(login->kept_account());
  EXPECT_FALSE(OnlineState::Read(dir.saves() / "online.json").kept);
  EXPECT_EQ(SavedRecord().My_Email, "4821937");
  std::vector<std::string> told = ShownAlerts(*g);
  EXPECT_NE(std::find(told.begin(), told.end(), "이전 계정을 다시 찾았습니다"), told.end());
  // Requests go out with the restored account's token.
  login->SavePlayerScore();
  // tok-1 comes from kSession, the answer to the kept account's sign-in. Finding tok-10 here would
  // mean that the account was swapped but the token was not.
  EXPECT_EQ(Bearer(*http->Waiting("POST", kStats)), "Bearer tok-1");
}

// With nowhere to keep the refused account, none replaces it: it stays the save's account.
TEST_F(LoginTest, AnAccountThatCannotBeKeptIsNotReplaced) {
  SignUp();
  Restart();
  // A directory under the file's name makes the write fail, which brings about the case on demand
  // without touching permissions.
  std::filesystem::create_directories(dir.saves() / "online.json");  // a file cannot go there
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  Seconds(Login::kFirstConfirm + 0.1f);
  Reply("POST", kSessions, 401, Error("bad_credentials"));
  EXPECT_EQ(http->Sent("POST", kGuests), 0);
  EXPECT_EQ(login->My_Email, "4821937");
  EXPECT_EQ(login->message(), "계정을 이 기기에 보관하지 못해 새 계정을 만들지 않았습니다");
  EXPECT_EQ(SavedRecord().My_passward, kSecret);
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
    // Each case starts again from the account saved before it. The restart also brings a fresh
    // client, so the counts below begin at zero for every case.
    Restart();
    if (c.status == 0) {
      Down("POST", kSessions);
    } else {
      Reply("POST", kSessions, c.status, Error(c.status == 429 ? "rate_limited" : "internal"));
    }
    EXPECT_EQ(login->last(), c.last);
    EXPECT_EQ(login->mode(), LoginMode::Enter);
    EXPECT_FALSE(login->online());
    EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Mine);
    EXPECT_EQ(login->My_Email, "4821937");
    EXPECT_EQ(http->Sent("POST", kGuests), 0);

    gm->Get_RealGold(BigNumber(5000));
    // The first retry comes 5 s after the failure. Reply's frame plus 4.9 s makes 295 frames of
    // the 300 needed, and 0.2 s more passes them. The 9.8 s and 0.3 s further down bracket 10 s in
    // the same way.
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
  EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Mine);
  EXPECT_EQ(login->last(), "register offline: Connection refused");
  Seconds(5.1f);
  // What is retried is the registration, not a sign-in, because there is no account yet to sign in
  // with.
  ASSERT_EQ(http->Sent("POST", kGuests), 2);
  Reply("POST", kGuests, 201, kGuest);
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_TRUE(login->online());
  // The mode stays Enter through both background exchanges, so a late registration does not throw
  // the player out of the game.
  EXPECT_EQ(login->mode(), LoginMode::Enter);
}

TEST_F(LoginTest, ARateLimitWaitsAsLongAsTheServerAsks) {
  // The header's 30 s replaces the usual first wait of 5 s. Without it the second registration
  // would have gone out long before the 29.8 s checked below.
  Reply("POST", kGuests, 429, Error("rate_limited"), {{"retry-after", "30"}});
  EXPECT_EQ(login->last(), "register 429 rate_limited");
  Seconds(29.8f);
  EXPECT_EQ(http->Sent("POST", kGuests), 1);
  Seconds(0.3f);
  EXPECT_EQ(http->Sent("POST", kGuests), 2);
}

// Hosts without a start screen take the error panel's way in (offline play) at once, as they
// take Enter; the registration is tried again in the background.
TEST_F(LoginTest, ARefusedRegistrationPlaysOfflineAndTriesAgain) {
  Reply("POST", kGuests, 400, Error("bad_request"));
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Mine);
  EXPECT_EQ(login->message(), "오프라인으로 플레이합니다");
  Seconds(5.1f);
  ASSERT_EQ(http->Sent("POST", kGuests), 2);
  Reply("POST", kGuests, 201, kGuest);
  Seconds(0.45f);
  Reply("POST", kSessions, 200, kSession);
  EXPECT_TRUE(login->online());
  // The offline message must not outlive the state it describes: signing in clears it.
  EXPECT_EQ(login->message(), "");
}

// Answers that are no registration at all (a captive portal's page, a redirect loop, a refusal)
// leave the start screen in its error state, whose offline start leads into the game.
TEST_F(LoginTest, EveryErrorOfTheStartScreenOffersAWayIn) {
  // The first row matters most: a status of 200 is not enough, since the body has to be a
  // registration too. The redirect is taken as an answer in its own right and not followed to its
  // location.
  const struct {
    int status;
    const char* body;
    std::vector<std::pair<std::string, std::string>> headers;
  } cases[] = {
      {200, "<!doctype html><html><body>Sign in to the wifi</body></html>", {}},
      {302, "", {{"location", "/v1/guests"}}},
      {400, R"({"code":"bad_request","message":"no"})", {}},
      {404, "Not Found", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The fixture has already started a session without a start screen, and later passes leave the
    // previous case's behind. None of them was given an account, so every new start registers
    // again.
    session.reset();
    Start(/*start_screen=*/true);
    Reply("POST", kGuests, c.status, c.body, c.headers);
    EXPECT_EQ(login->mode(), LoginMode::Error);
    EXPECT_EQ(login->Error_txt->text, "서버가 계정을 만들지 못했습니다. 잠시 후 다시 시도합니다");
    EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Login);
    test_support::RunResult r =
        test_support::Run(*session, "click UI/Login/Error/Offline\nget is_gaming\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    EXPECT_EQ(r.out, "is_gaming = true\n");
    EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Mine);
    EXPECT_EQ(login->mode(), LoginMode::Enter);
    Seconds(5.1f);
    // One registration at the start and one retry after 5 s, counted on this case's own client.
    EXPECT_EQ(http->Sent("POST", kGuests), 2);  // still tried in the background
  }
}

// A 401 on a signed-in request leads to one new sign-in and one repeat of that request with the
// new token. If the repeat is refused as well the exchange ends there, which keeps a server that
// rejects every token from causing an endless loop.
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
  // The first post is due 1 s after entry. The profile's frame and 0.9 s stop just before it, and
  // 0.15 s more passes it.
  Seconds(0.9f);
  EXPECT_EQ(http->Sent("POST", kStats), 0);
  Seconds(0.15f);
  ASSERT_EQ(http->Sent("POST", kStats), 1);
  ScriptedHttp::Exchange& post = *http->Waiting("POST", kStats);
  Json body = Json::parse(post.request.body);
  EXPECT_EQ(body["name"], "Gold");
  EXPECT_EQ(body["value"], gm->Get_ALL_Gold());
  // The equality above would also hold if both sides were zero. The lower bound rules that out.
  EXPECT_GT(gm->Get_ALL_Gold(), 100000);
  EXPECT_EQ(Bearer(post), "Bearer tok-1");
  Reply("POST", kStats, 500, Error("internal"));
  Seconds(2.f);
  EXPECT_EQ(http->Sent("GET", kTop), 0);  // a failed post refreshes nothing
  // The minute runs from the post and not from its failed answer. The 2 s above and these 57.8 s
  // end just short of it, and 0.2 s more brings the second post. A failure is therefore not
  // repeated any sooner.
  Seconds(57.8f);
  EXPECT_EQ(http->Sent("POST", kStats), 1);
  Seconds(0.2f);
  EXPECT_EQ(http->Sent("POST", kStats), 2);
}

TEST_F(LoginTest, APostedScoreRefreshesTheRankingLater) {
  SignUp();
  Seconds(1.05f);
  Reply("POST", kStats, 200, R"({"name":"Gold","value":100500})");
  // The ranking is fetched 1.5 s after a successful post: 1.4 s is still too early, 0.15 s more is
  // enough.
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
  // The server counts positions from 0 and the game counts places from 1, so position 0 becomes
  // Rank 1. The player's own position 1 likewise becomes Rank 2 further down.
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
  // The damaged list had a single entry. A size of 2 shows that it was neither taken over nor
  // allowed to empty the copy.
  EXPECT_EQ(login->Rank_inform_Global.Rank.size(), 2u);
}

// The ranking popup's rows, made here as the scene builder makes them.
class RankingTest : public LoginTest {
 protected:
  // The base set-up has to run first, because the rows are created in its scene and handed to its
  // login. They belong to that session, so a test here that restarted would have to make them
  // again. Fifty rows match the count asked for in kTop.
  void SetUp() override {
    LoginTest::SetUp();
    for (int i = 0; i < 50; i++) login->GlobarRank_bars.push_back(&Row("Row" + std::to_string(i)));
    login->My_Rank_bar = &Row("Mine");
  }
  // Sets every pointer that the login writes to when it fills a row. Of the two colours, index 0
  // is for other players and index 1 marks the player's own row.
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
    // The first three objects are the medals for places 1 to 3. The fourth is the badge that
    // carries the place as text, for every other place and for one not known yet.
    for (int k = 0; k < 4; k++) bar.Rank_Img_objs[size_t(k)] = &g->scene.CreateObject("Medal", &o);
    return bar;
  }
  // Reads each object's own active flag, in order. A second place, for example, gives false, true,
  // false, false.
  std::vector<bool> Medals(const Rank_Bar& bar) {
    std::vector<bool> shown;
    for (GameObject* m : bar.Rank_Img_objs) shown.push_back(m->activeSelf());
    return shown;
  }
};

TEST_F(RankingTest, BeforeAnyPostOnlyThePlayersOwnRowShows) {
  SignUp();
  login->Rank_Panel_Open();
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
  for (Rank_Bar* bar : login->GlobarRank_bars) EXPECT_FALSE(bar->gameObject()->activeSelf());
  const Rank_Bar& mine = *login->My_Rank_bar;
  EXPECT_TRUE(mine.gameObject()->activeSelf());
  // Signed in, the place not asked yet: the badge asks, and the row says the place is coming.
  EXPECT_EQ(Medals(mine), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(mine.EtcRank_txt->text, "?");
  EXPECT_EQ(mine.Name_txt->text, "User_4821937");
  EXPECT_EQ(mine.Score_txt->text, "순위 확인 중");
  EXPECT_EQ(mine.Panel_img->color, mine.colors[1]);
  login->Rank_Panel_Close();
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking));
}

TEST_F(RankingTest, TwelveEntriesShowTwelveRowsWithMedalsAndPlaces) {
  SignUp();
  // Fills the login's copy directly instead of through an answer. Rank, Nickname and Score are
  // parallel lists that share an index, so they have to grow, and later shrink, together.
  for (int i = 0; i < 12; i++) {
    login->Rank_inform_Global.Rank.push_back(i + 1);
    login->Rank_inform_Global.Nickname.push_back(i == 5 ? "User_4821937" : "P" + std::to_string(i));
    // Scores fall by 10000 per row, from 100000 + 10000 * 12 = 220000 in row 0, the figure
    // expected below, to 110000 in row 11.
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
  // The player's row is recognised by its display name alone, since the copy holds no player ids.
  // Only the sixth entry was given that name.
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
  // The login writes to whatever label this points at, so the test can put its own in place. The
  // text is brought up to date by Rank_Panel_reload, which is why each check follows a reload.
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
  // Position 1 is second place and so shows the second medal. The row changes with the answer,
  // while the popup stays open.
  EXPECT_EQ(Medals(*login->My_Rank_bar), (std::vector<bool>{false, true, false, false}));

  Seconds(Login::kRankRefresh + 0.1f);
  EXPECT_EQ(http->Sent("GET", kTop), 2);
  // The previous refresh was left unanswered, and the next one still goes out on time: an
  // outstanding request does not hold up the timer.
  Seconds(Login::kRankRefresh);
  EXPECT_EQ(http->Sent("GET", kTop), 3);
  // Closed, it waits for the next post again; opening again asks at once.
  login->Rank_Panel_Close();
  // The score posts of this test are never answered, and only a successful post fetches the
  // ranking. With the popup closed nothing else could raise the count.
  Seconds(3 * Login::kRankRefresh);
  EXPECT_EQ(http->Sent("GET", kTop), 3);
  login->Rank_Panel_Open();
  EXPECT_EQ(http->Sent("GET", kTop), 4);
}

TEST_F(LoginTest, TheHudSaysOfflineWhereTheNameStands) {
  const TextLabel& name = *login->NickName_txt;
  Down("POST", kGuests);
  EXPECT_EQ(name.text, "오프라인");
  // Waits out the first retry, since the registration has to be sent again before it can be
  // answered.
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

// Starts every cloud test signed in with tok-1 and with no cloud version known, because signing up
// neither loads nor saves a cloud copy.
class CloudTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    SignUp();
  }
};

// A cloud save names the version this device last loaded or saved, kept beside the save across
// restarts; never the server's current one, which would overwrite another device's newer save.
TEST_F(CloudTest, TheCloudCopyNamesTheVersionThisDeviceLastSawAndNeverCarriesTheSecret) {
  gm->Get_RealGold(BigNumber(4321));
  login->SaveCloud();
  EXPECT_EQ(http->Sent("GET", kVersions), 0);
  ScriptedHttp::Exchange* put = http->Waiting("PUT", kSave);
  ASSERT_TRUE(put);
  // With no version known the save names version 0, quoted as an entity tag. A server that already
  // holds a copy can then refuse it instead of replacing that copy.
  EXPECT_EQ(*put->Header("If-Match"), "\"0\"");  // nothing loaded or saved yet
  EXPECT_EQ(Bearer(*put), "Bearer tok-1");
  std::optional<SaveData> copy = SaveData::FromText(put->request.body, SaveData{});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->My_passward, "");
  EXPECT_EQ(copy->My_Email, "4821937");
  EXPECT_EQ(copy->Gold, gm->Gold);
  // The blank field above covers only the member meant to hold the secret. Searching the raw body
  // also catches it under any other name.
  EXPECT_EQ(put->request.body.find(kSecret), std::string::npos);
  Reply("PUT", kSave, 200, R"({"version":4})");
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"클라우드에 저장했습니다"});
  EXPECT_EQ(login->cloud_version().value_or(-1), 4);
  // The new version is on disk as soon as the answer has been handled, without a save of the game.
  // The restart below depends on this to send "4".
  EXPECT_EQ(OnlineState::Read(dir.saves() / "online.json").cloud_version.value_or(-1), 4);

  Restart();
  Reply("POST", kSessions, 200, kSession);
  login->SaveCloud();
  ASSERT_TRUE(http->Waiting("PUT", kSave));
  EXPECT_EQ(*http->Waiting("PUT", kSave)->Header("If-Match"), "\"4\"");
}

// Another device saved since this one last saw the cloud: the player is told, and offered to load
// first or, once confirmed, to overwrite; cancelling sends nothing.
TEST_F(CloudTest, ANewerCopyElsewhereIsOfferedToLoadOrToOverwrite) {
  const std::string conflict = R"({"code":"conflict","message":"stale","current_version":7})";
  const std::string asked =
      "다른 기기에서 더 최근에 저장했습니다. 불러오면 이 기기의 진행이 바뀌고, 덮어쓰면 다른 "
      "기기의 "
      "진행이 사라집니다";
  login->SaveCloud();
  Reply("PUT", kSave, 409, conflict);
  EXPECT_EQ(ShownAlerts(*g),
            std::vector<std::string>{"다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요."});
  EXPECT_EQ(login->question().text, asked);
  EXPECT_EQ(login->question().choices, (std::vector<std::string>{"불러오기", "덮어쓰기", "취소"}));
  EXPECT_EQ(login->cloud_version(), std::nullopt);  // still what this device knew

  // Answer counts the choices from 0, so 2 is the last of the three. The console's answer command
  // counts from 1 instead.
  login->Answer(2);  // 취소
  EXPECT_TRUE(login->question().text.empty());
  Seconds(0.1f);
  EXPECT_EQ(http->Sent("PUT", kSave), 1);
  EXPECT_EQ(http->Sent("GET", kSave), 0);

  // Overwrite, after a second question.
  login->SaveCloud();
  Reply("PUT", kSave, 409, conflict);
  login->Answer(1);
  EXPECT_EQ(login->question().text, "다른 기기의 저장을 덮어쓸까요? 그 기기의 진행은 사라집니다");
  // Still two: choosing to overwrite only opens the second question. The third request goes out
  // when that one is confirmed.
  EXPECT_EQ(http->Sent("PUT", kSave), 2);
  login->Answer(0);
  ASSERT_EQ(http->Sent("PUT", kSave), 3);
  // The overwrite names the version reported by the conflict. If yet another device saved in the
  // meantime, the condition would no longer match and the save would be refused again instead of
  // wiping out that newer copy.
  EXPECT_EQ(*http->Waiting("PUT", kSave)->Header("If-Match"), "\"7\"");
  Reply("PUT", kSave, 200, R"({"version":8})");
  EXPECT_EQ(login->cloud_version().value_or(-1), 8);

  // Or load first.
  login->SaveCloud();
  Reply("PUT", kSave, 409, R"({"code":"conflict","message":"stale","current_version":9})");
  login->Answer(0);
  EXPECT_EQ(http->Sent("GET", kSave), 1);
}

// Each refusal of a cloud save says what it was: too large is not "offline".
TEST_F(CloudTest, AFailedCloudSaveSaysWhy) {
  const struct {
    int status;  // 0: no answer
    std::string body;
    const char* alert;
  } cases[] = {
      {413, Error("too_large"), "저장 데이터가 너무 커서 클라우드에 저장하지 못했습니다"},
      {0, "", "오프라인: 클라우드를 사용할 수 없습니다"},
      {503, Error("internal"), "오프라인: 클라우드를 사용할 수 없습니다"},
      {400, Error("bad_request"), "클라우드에 저장하지 못했습니다"},
      {200, "<html>not json</html>", "클라우드에 저장하지 못했습니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    login->SaveCloud();
    if (c.status == 0) {
      Down("PUT", kSave);
    } else {
      Reply("PUT", kSave, c.status, c.body);
    }
    EXPECT_EQ(ShownAlerts(*g).back(), c.alert);
    EXPECT_EQ(login->cloud_version(), std::nullopt);
    Seconds(3.f);  // the alert fades
  }
}

TEST_F(CloudTest, ALoadAppliesTheCopyButKeepsThisDevicesAccount) {
  // Starting from the running game gives a complete, valid record, so the members changed below
  // are the only differences. The secret is blank as in any real cloud copy, which is why a load
  // must not take over the account fields.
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
  // The version of a loaded copy comes from the ETag header with its quotes removed, not from the
  // body.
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
  // The answer that there is no copy is itself knowledge: the version becomes 0 and is no longer
  // unset.
  EXPECT_EQ(login->cloud_version().value_or(-1), 0);
  EXPECT_EQ(login->mode(), LoginMode::Enter);
}

// A copy with any damaged member is refused whole, by the save file's own rule: nothing of this
// device changes, not even the version it knows.
TEST_F(CloudTest, ADamagedCopyChangesNothing) {
  SaveData other = SaveData::Capture(g->registry);
  other.Gold = BigNumber(777);
  other.Dia = 55;
  // Breaks one member of an otherwise valid copy, so a refusal can only be due to that member. The
  // cases cover a number given as text, a missing member and an unusable value deep inside nested
  // lists. The last two texts are cut-off JSON and JSON that is not an object.
  auto damaged = [&](const std::function<void(OrderedJson&)>& change) {
    OrderedJson j = other.ToJson();
    change(j);
    return j.dump();
  };
  const std::string cases[] = {
      damaged([](OrderedJson& j) { j["Dia"] = "55"; }),
      damaged([](OrderedJson& j) { j.erase("Ruby"); }),
      damaged([](OrderedJson& j) {
        j["Drone_s"][0]["degree_inform"][0]["Drone_inform"][0]["Attack_Cool"] = 0;
      }),
      "{\"Gold\":",
      "[]",
  };
  gm->Get_RealGold(BigNumber(5));
  // Taken once for all cases. The comparison in the loop therefore also relies on the 3 s played
  // after each case leaving the captured state as it was.
  const std::string before = SaveData::Capture(g->registry).ToText();
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    login->LoadCloud();
    Reply("GET", kSave, 200, text, {{"etag", "\"9\""}});
    EXPECT_EQ(ShownAlerts(*g).back(), "클라우드 저장이 손상되어 불러오지 못했습니다");
    EXPECT_EQ(SaveData::Capture(g->registry).ToText(), before);
    EXPECT_EQ(login->cloud_version(), std::nullopt);
    Seconds(3.f);
  }
}

// The settings popup's load button asks before anything is fetched.
TEST_F(CloudTest, TheLoadButtonAsksFirst) {
  g->registry.ui_m->MinePopup_Open(popup::Settings);
  const std::string button = "click UI/Mine/SettingsPopup/Frame/LoadCloud\n";
  test_support::RunResult r = test_support::Run(*session, button + "get login.ask\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "login.ask = 클라우드 저장을 불러오면 이 기기의 진행이 바뀝니다 [1 불러오기] [2 취소]\n");
  EXPECT_EQ(http->Sent("GET", kSave), 0);
  // The question's panel shows it, with one button per choice, and its buttons answer it.
  const std::string q = "UI/Question/Panel";
  // The short run gives the panel a frame to catch up with the question. Its buttons are numbered
  // from 0, so with two choices Choice1 is the cancel button and Choice2 stays hidden.
  r = test_support::Run(*session, "run 0.02\nactive " + q + "\ntext " + q +
                                      "/Frame/Choice1/Label\nactive " + q + "/Frame/Choice2\n");
  EXPECT_EQ(r.out, "true\n취소\nfalse\n");
  r = test_support::Run(
      *session, "click " + q + "/Frame/Choice1\nrun 0.02\nget login.ask\nactive " + q + "\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "login.ask = none\nfalse\n");
  EXPECT_EQ(http->Sent("GET", kSave), 0);
  // Opens the question again and takes its first choice, which the console numbers 1. Only now
  // does the fetch go out.
  r = test_support::Run(*session, button + "answer 1\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(http->Sent("GET", kSave), 1);
}

const std::string kCodes = "/v1/transfer-codes";
const std::string kTransfers = "/v1/transfers";

// The device the account leaves: its progress goes to the cloud first, then the code is shown.
TEST_F(CloudTest, TheOldDeviceSavesToTheCloudThenShowsItsCode) {
  test_support::RunResult r = test_support::Run(*session, "transfer code\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(http->Sent("POST", kCodes), 0);
  ASSERT_TRUE(http->Waiting("PUT", kSave));
  Reply("PUT", kSave, 200, R"({"version":1})");
  ASSERT_TRUE(http->Waiting("POST", kCodes));
  EXPECT_EQ(Bearer(*http->Waiting("POST", kCodes)), "Bearer tok-1");
  Reply("POST", kCodes, 201, R"({"code":"ABCD-EFGH-JKMN","expires_in":86400})");
  r = test_support::Run(*session, "get transfer.code\nget transfer.expires\n");
  EXPECT_EQ(r.out, "transfer.code = ABCD-EFGH-JKMN\ntransfer.expires = 86400\n");
  EXPECT_EQ(Login::TransferExpiryText(86400), "24시간 동안 쓸 수 있습니다");

  // A save another device has overtaken stops it there: the player settles the cloud first.
  test_support::Run(*session, "transfer code\n");
  Reply("PUT", kSave, 409, R"({"code":"conflict","message":"stale","current_version":3})");
  // Still the one request from the first round: the conflict opened a question and held the new
  // code back.
  EXPECT_EQ(http->Sent("POST", kCodes), 1);
  EXPECT_FALSE(login->question().text.empty());
  // A refused code request is told.
  login->Answer(1);
  login->Answer(0);
  Reply("PUT", kSave, 200, R"({"version":4})");
  Reply("POST", kCodes, 429, Error("rate_limited"), {{"retry-after", "600"}});
  EXPECT_EQ(ShownAlerts(*g).back(), "시도가 너무 많습니다. 잠시 후 다시 시도해 주세요");
}

// The device the account comes to: the code as typed, a confirmation, then the account with its
// fresh secret (saved at once), a sign-in with it, and its cloud save in place of this device's.
TEST_F(CloudTest, TheNewDeviceTakesTheAccountAndItsCloudSaveOnceConfirmed) {
  gm->Get_RealGold(BigNumber(5));
  // The code is typed in lower case with a space and a hyphen. The entry comes back in its tidy
  // grouped form, and nothing has been sent while the question is open.
  test_support::RunResult r = test_support::Run(
      *session, "transfer redeem abcd efgh-jkmn\nget transfer.entry\nget login.ask\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out,
            "transfer.entry = ABCD-EFGH-JKMN\nlogin.ask = 계정을 이전하면 이 기기의 진행이 계정의 "
            "진행으로 바뀝니다. 이전할까요? [1 이전하기] [2 취소]\n");
  test_support::Run(*session, "answer 2\n");
  Seconds(0.1f);
  EXPECT_EQ(http->Sent("POST", kTransfers), 0);

  test_support::Run(*session, "transfer redeem ABCDEFGHJKMN\nanswer 1\n");
  ASSERT_TRUE(http->Waiting("POST", kTransfers));
  EXPECT_EQ(Json::parse(http->Waiting("POST", kTransfers)->request.body),
            (Json{{"code", "ABCDEFGHJKMN"}}));
  // The transfer carries no token: the code alone identifies the account, and this device is still
  // signed in as a different one.
  EXPECT_EQ(http->Waiting("POST", kTransfers)->Header("Authorization"), nullptr);
  const std::string moved = std::string(64, 'c');
  Reply("POST", kTransfers, 200,
        R"({"player_id":"3141592","secret":")" + moved + R"(","display_name":"User_3141592"})");
  SaveData saved = SavedRecord();
  EXPECT_EQ(saved.My_Email, "3141592");
  EXPECT_EQ(saved.My_passward, moved);
  EXPECT_EQ(saved.My_nickname, "User_3141592");
  // The sign-in is already waiting after Reply's single frame, without the 0.4 s that follows a
  // registration. The new account was on disk before this sign-in got any answer.
  ASSERT_TRUE(http->Waiting("POST", kSessions));
  EXPECT_EQ(Json::parse(http->Waiting("POST", kSessions)->request.body)["secret"], moved);
  Reply("POST", kSessions, 200, R"({"player_id":"3141592","token":"tok-7","expires_in":86400})");

  SaveData cloud = SaveData::Capture(g->registry);
  cloud.Gold = BigNumber(1000000);
  cloud.My_passward = "";
  // The cloud copy is fetched only after the sign-in, because it must be requested with the new
  // account's token. tok-1 would belong to the account this device had before.
  ASSERT_TRUE(http->Waiting("GET", kSave));
  EXPECT_EQ(Bearer(*http->Waiting("GET", kSave)), "Bearer tok-7");
  Reply("GET", kSave, 200, cloud.ToText(), {{"etag", "\"2\""}});
  EXPECT_EQ(gm->Gold, BigNumber(1000000));
  EXPECT_EQ(login->My_Email, "3141592");
  EXPECT_EQ(login->My_passward, moved);
  EXPECT_EQ(login->cloud_version().value_or(-1), 2);
  EXPECT_EQ(login->transfer_entry(), "");
}

// A failed transfer must leave the device exactly as usable as before: same id, same saved secret,
// still signed in. The last case is a 200 without a secret, which could never sign in again and so
// is not accepted as an account.
TEST_F(CloudTest, ARefusedTransferKeepsThisDevicesAccount) {
  const struct {
    int status;  // 0: no answer
    std::string body;
    const char* alert;
  } cases[] = {
      {404, Error("unknown_code"), "코드를 찾을 수 없습니다. 이미 사용했거나 잘못된 코드입니다"},
      {410, Error("code_expired"), "코드의 유효 시간이 지났습니다. 새 코드를 받아 주세요"},
      {400, Error("bad_request"), "코드는 12자리입니다. 다시 확인해 주세요"},
      {429, Error("rate_limited"), "시도가 너무 많습니다. 잠시 후 다시 시도해 주세요"},
      {0, "", "오프라인: 계정을 이전할 수 없습니다"},
      {200, R"({"player_id":"1"})", "계정을 이전하지 못했습니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    test_support::Run(*session, "transfer redeem ABCD-EFGH-JKMN\nanswer 1\n");
    if (c.status == 0) {
      Down("POST", kTransfers);
    } else {
      Reply("POST", kTransfers, c.status, c.body);
    }
    EXPECT_EQ(ShownAlerts(*g).back(), c.alert);
    EXPECT_EQ(login->My_Email, "4821937");
    EXPECT_EQ(SavedRecord().My_passward, kSecret);
    EXPECT_TRUE(login->online());
    Seconds(3.f);
  }
}

// What the keypad and the server accept as a code, and how it is shown.
TEST(TransferCodeTest, CodesAreTwelveCharactersOfTheAlphabetWhateverTheSpacing) {
  // Spaces and hyphens are dropped and letters raised to capitals before the length is checked, so
  // the first two rows give the same code. An underscore is not dropped and makes the code
  // invalid.
  const struct {
    const char* typed;
    const char* code;  // nullptr: refused
  } cases[] = {
      {"ABCD-EFGH-JKMN", "ABCDEFGHJKMN"}, {"abcd efgh jkmn", "ABCDEFGHJKMN"},
      {"23456789ABCD", "23456789ABCD"},   {"ABCD-EFGH-JKM", nullptr},
      {"ABCD-EFGH-JKMNP", nullptr},       {"ABCD-EFGH-JKM0", nullptr},  // 0, O, 1, I, L are out
      {"ABCD-EFGH-JKMO", nullptr},        {"ABCD-EFGH-JKML", nullptr},
      {"ABCD_EFGH_JKMN", nullptr},        {"", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> code = Login::TransferCode(c.typed);
    EXPECT_EQ(code.value_or("(refused)"), c.code ? c.code : "(refused)") << c.typed;
  }
  EXPECT_EQ(Login::TransferCodeText("ABCDEFGHJKMN"), "ABCD-EFGH-JKMN");
  // An unfinished code is grouped as well, in fours from the left, so the entry can be shown while
  // it is being typed.
  EXPECT_EQ(Login::TransferCodeText("ABCDE"), "ABCD-E");
  // 1800 s is 30 minutes and is told in minutes, while the 86400 s of an earlier test is told as
  // 24 hours.
  EXPECT_EQ(Login::TransferExpiryText(1800), "30분 동안 쓸 수 있습니다");
}

TEST(OnlineStateTest, TheFileBesideTheSaveReadsBackAndIgnoresWhatItCannotUse) {
  OnlineState full{12, Kept_Account{"User_1", "1", "secret"}};
  EXPECT_EQ(OnlineState::FromText(full.ToText()), full);
  EXPECT_EQ(OnlineState::FromText(OnlineState{}.ToText()), OnlineState{});
  // A version has to be a non-negative number that fits the type; text, -1 and 2^64 - 1 all count
  // as unknown. A kept account needs all of its members and a non-empty secret. The two parts are
  // judged separately, so a broken account does not cost the valid version 3 beside it.
  const struct {
    const char* text;
    std::optional<long long> version;
    bool kept;
  } cases[] = {
      {R"({"cloud_version":-1})", std::nullopt, false},
      {R"({"cloud_version":"3"})", std::nullopt, false},
      {R"({"cloud_version":18446744073709551615})", std::nullopt, false},
      {R"({"cloud_version":3,"kept_account":{"My_Email":"1"}})", 3, false},
      {R"({"kept_account":{"My_nickname":"n","My_Email":"1","My_passward":""}})", std::nullopt,
       false},
      {R"({"kept_account":{"My_nickname":"n","My_Email":"1","My_passward":"s"}})", std::nullopt,
       true},
      {"not json", std::nullopt, false},
  };
  for (const auto& c : cases) {
    OnlineState s = OnlineState::FromText(c.text);
    EXPECT_EQ(s.cloud_version, c.version) << c.text;
    EXPECT_EQ(s.kept.has_value(), c.kept) << c.text;
  }
}

// Uses a plain session without the scripted client. The game is already entered when creation
// returns, and each cloud call is met with its alert at once, with no frame stepped in between.
TEST(LoginOfflineTest, WithoutAServerTheGameEntersAtOnceAndTheCloudSaysSo) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  Login& login = *g.registry.login;
  EXPECT_EQ(login.mode(), LoginMode::Enter);
  EXPECT_EQ(g.registry.ui_m->currentMode, GameMode::Mine);
  EXPECT_TRUE(g.registry.gamemanager->is_gaming);
  EXPECT_EQ(login.last(), "register offline: no server configured");
  login.SaveCloud();
  login.LoadCloud();
  EXPECT_EQ(ShownAlerts(g), (std::vector<std::string>{"오프라인: 클라우드를 사용할 수 없습니다",
                                                      "오프라인: 클라우드를 사용할 수 없습니다"}));
}

TEST_F(LoginTest, TheStartScreenWaitsForEnter) {
  // Ends the session made by the fixture, which enters the game by itself, so that one with a
  // start screen can use the directory.
  session.reset();
  Start(/*start_screen=*/true);
  test_support::RunResult r = test_support::Run(*session, "enter\n");
  EXPECT_EQ(r.err, "error: line 1: failed: the start screen does not offer Enter\n");
  SignUp();
  EXPECT_EQ(login->mode(), LoginMode::Enter);
  EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Login);
  // The same sign-up that leads straight into the game without a start screen stops here. Signing
  // in only makes Enter available.
  EXPECT_FALSE(gm->is_gaming);
  r = test_support::Run(*session, "enter\nget is_gaming\nget login.state\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "is_gaming = true\nlogin.state = Enter\n");
  EXPECT_EQ(g->registry.ui_m->currentMode, GameMode::Mine);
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
  // The names come from the console itself, so a value added to it later is covered without a
  // change here.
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
  // Answers the client directly rather than through Reply, so no frame is stepped. The answer is
  // delivered while the next console command plays.
  ASSERT_TRUE(http->Answer("POST", kSessions, 200, kSession));
  r = test_support::Run(*session, "online wait 0.2\n");
  EXPECT_EQ(r.failures, 1);  // the profile is asked for only now, and nobody answers it
  ASSERT_TRUE(http->Answer("GET", "/v1/profile", 200, kProfile));
  r = test_support::Run(*session, "online wait\nget login.online\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "login.online = yes\n");
  // A successful wait means that nothing is outstanding, neither the sign-in nor the profile
  // request that followed it.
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
      {"answer", "usage: answer N"},
      {"answer 1", "failed: nothing is asked"},
      {"transfer", "usage: transfer code|redeem CODE"},
      {"transfer move", "usage: transfer code|redeem CODE"},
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
  // The option wins over the file. From the file only the first line counts, with the spaces
  // around it removed, and a blank line means no server, just like a missing file.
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
    // A new directory for each case, so that one case's server.txt cannot supply the address of
    // the next.
    test_support::TempDir dir;
    if (c.file) test_support::WriteText(dir.path() / "server.txt", c.file);
    SessionOptions options{.data_dir = dir.path(), .seed = 7};
    options.server_url = c.option;
    std::string error;
    std::unique_ptr<Session> s = Session::Create(options, error);
    EXPECT_EQ(error, c.error);
    // An address that cannot be used yields an error and no session at all, so a mistyped server
    // does not quietly turn into offline play.
    if (*c.error) {
      EXPECT_FALSE(s);
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->server_url(), c.url);
    // Offline is represented by having no client at all, so http must be null exactly when the
    // address in use is empty.
    EXPECT_EQ(s->game().http != nullptr, *c.url != '\0');
  }
}

}  // namespace
