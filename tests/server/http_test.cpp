// The real veinstrike-server, started as a process on a free loopback port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/server_process.h"
#include "score_ceiling.h"

namespace {

using json = nlohmann::json;

struct Guest {
  // The token stays empty when the sign-in failed or has not happened yet; tests that build a
  // Guest by hand sign in afterwards and fill it.
  std::string id, secret, token;
};

// The game's score code for a whole amount of gold: five digits and a power of ten.
int64_t CodeOf(int64_t amount) {
  // Digits past the fifth are cut, not rounded: 1234567 becomes 123456, then 12345 with exponent
  // 2, so the code is 212345. Since the five digits start at 10000 once there is an exponent,
  // 100000 gold gives 110000, and the codes 100000 to 109999 are not produced.
  int64_t exponent = 0;
  for (; amount >= 100000; amount /= 10) ++exponent;
  return exponent == 0 ? amount : amount + 100000 * exponent;
}

// Each test gets its own directory and server process. Restart swaps the process but keeps the
// directory, which is how the tests check what reached the disk.
class Http : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's data.
    dir = std::filesystem::temp_directory_path() /
          ("vs_http_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a directory of the same name, and its stored players
    // would upset the checks on totals and positions.
    std::filesystem::remove_all(dir);
    // If an ASSERT inside Restart fails here, GoogleTest skips the test body. Called from a body,
    // such a failure returns from Restart alone and the body goes on.
    Restart();
  }
  void TearDown() override {
    // The process is released before its directory is deleted, so nothing is removed under a
    // running server.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // The limits off, and the score ceiling too: the tests post any score they like.
  void Restart(const std::vector<std::string>& extra = {"--rate-ip", "0", "--rate-register", "0",
                                                        "--rate-account", "0", "--score-ceiling",
                                                        "off"}) {
    // SetUp calls this with no server yet. On later calls the old process has to exit with 0, so
    // each restart also checks a clean shutdown.
    if (server) {
      ASSERT_EQ(server->Stop(), 0);
    }
    // The new process is built before the assignment releases the old object, so without the Stop
    // above two servers would share one directory for a moment.
    server = std::make_unique<test_support::ServerProcess>(VS_SERVER_BINARY, dir, 0, extra);
    ASSERT_TRUE(server->running()) << server->output();
    // The new process may listen on another port, so the old client cannot be kept.
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  httplib::Headers Auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }
  // Registers and then signs in, so one call spends one registration and one sign-in. Tests with
  // small limits have to count both.
  Guest NewGuest() {
    Guest g;
    auto reg = client->Post("/v1/guests", "", "application/json");
    EXPECT_TRUE(reg);
    if (!reg) return g;
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. On a wrong
    // status the test carries on to the parse below.
    EXPECT_EQ(reg->status, 201);
    json body = json::parse(reg->body);
    g.id = body["player_id"];
    g.secret = body["secret"];
    g.token = SignIn(g.id, g.secret);
    return g;
  }
  // Gives an empty string both for no answer and for any status but 200, so a test that needs the
  // exact refusal has to post to the route itself.
  std::string SignIn(const std::string& id, const std::string& secret) {
    auto res = client->Post("/v1/sessions", json{{"player_id", id}, {"secret", secret}}.dump(),
                            "application/json");
    if (!res || res->status != 200) return "";
    return json::parse(res->body)["token"];
  }
  // Returns the value in the answer, which is the player's best and may differ from the one
  // posted: 99999 after 412345 gives 412345. An answer without a value gives -1.
  int64_t PostGold(const Guest& g, int64_t value, int expected_status = 200) {
    auto res = client->Post("/v1/stats", Auth(g.token),
                            json{{"name", "Gold"}, {"value", value}}.dump(), "application/json");
    EXPECT_TRUE(res);
    if (!res) return -1;
    EXPECT_EQ(res->status, expected_status) << res->body;
    return json::parse(res->body).value("value", int64_t{-1});
  }
  // The error code of an answer, checking it is JSON with a message.
  static std::string Code(const httplib::Result& res) {
    if (!res) return "no answer";
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing.
    // The next line turns it into a text that shows the body in the failed comparison.
    json body = json::parse(res->body, nullptr, false);
    if (body.is_discarded() || !body.contains("message")) return "not a JSON error: " + res->body;
    return body.value("code", "");
  }

  // Set once in SetUp and kept over every Restart, so accounts, scores and saves carry over from
  // one process to the next.
  std::filesystem::path dir;
  std::unique_ptr<test_support::ServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(Http, RegisterSignInProfile) {
  auto reg = client->Post("/v1/guests", "{}", "application/json");
  ASSERT_TRUE(reg);
  ASSERT_EQ(reg->status, 201);
  json guest = json::parse(reg->body);
  std::string id = guest["player_id"], secret = guest["secret"];
  int64_t number = std::stoll(id);
  // Ids run from 10000 to 9999999, which is five to seven digits.
  EXPECT_GE(number, 10000);
  EXPECT_LT(number, 10000000);
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(guest["display_name"], "User_" + id);

  std::string token = SignIn(id, secret);
  ASSERT_FALSE(token.empty());
  auto profile = client->Get("/v1/profile", Auth(token));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->status, 200);
  EXPECT_EQ(json::parse(profile->body), (json{{"player_id", id}, {"display_name", "User_" + id}}));

  std::string wrong = secret;
  // The replacement differs from the original whatever that was, and the length stays 64. A secret
  // of the wrong length would be refused as bad_request instead of reaching the credential check.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  auto bad = client->Post("/v1/sessions", json{{"player_id", id}, {"secret", wrong}}.dump(),
                          "application/json");
  EXPECT_EQ(bad->status, 401);
  EXPECT_EQ(Code(bad), "bad_credentials");
  // The id 1 lies below the range checked above, so no account has it. The answer equals the one
  // for a wrong secret and does not tell whether an id exists.
  auto unknown = client->Post("/v1/sessions", json{{"player_id", "1"}, {"secret", secret}}.dump(),
                              "application/json");
  EXPECT_EQ(unknown->status, 401);
  EXPECT_EQ(Code(unknown), "bad_credentials");
  // Neither the secret nor the token is ever written to the log.
  server->Stop();
  std::ifstream log(dir / "requests.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Shows that the log was written and read; with an empty text the two searches below would pass
  // without proving anything.
  EXPECT_NE(text.find("POST /v1/sessions 200"), std::string::npos) << text;
  EXPECT_EQ(text.find(secret), std::string::npos);
  EXPECT_EQ(text.find(token), std::string::npos);
}

TEST_F(Http, BestScoreAndLeaderboardWithTies) {
  Guest a = NewGuest(), b = NewGuest(), c = NewGuest();
  // The five posts leave c first with 510000, then a and b tied on 412345. The tie goes to a, who
  // got there first, so neither the lower post nor the repeated one may move its reach time.
  EXPECT_EQ(PostGold(a, 412345), 412345);
  EXPECT_EQ(PostGold(a, 99999), 412345);   // lower: the best stays
  EXPECT_EQ(PostGold(b, 412345), 412345);  // same value, reached later
  EXPECT_EQ(PostGold(c, 510000), 510000);
  EXPECT_EQ(PostGold(a, 412345), 412345);  // equal again: a keeps its earlier reach time

  auto board = client->Get("/v1/leaderboards/Gold?start=0&count=50");
  ASSERT_TRUE(board);
  ASSERT_EQ(board->status, 200);
  json body = json::parse(board->body);
  EXPECT_EQ(body["total"], 3);
  ASSERT_EQ(body["entries"].size(), 3u);
  const std::string order[] = {c.id, a.id, b.id};
  // Positions count from 0, as the start parameter does: start=2 below begins at the third player.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(body["entries"][i]["position"], i);
    EXPECT_EQ(body["entries"][i]["player_id"], order[i]);
    EXPECT_EQ(body["entries"][i]["display_name"], "User_" + order[i]);
  }
  auto page = client->Get("/v1/leaderboards/Gold?start=2&count=1");
  EXPECT_EQ(json::parse(page->body)["entries"][0]["player_id"], b.id);

  // A window of one holds just the caller, so b finds itself at position 2.
  auto mine = client->Get("/v1/leaderboards/Gold/around-me?count=1", Auth(b.token));
  ASSERT_TRUE(mine);
  json own = json::parse(mine->body);
  ASSERT_EQ(own["entries"].size(), 1u);
  EXPECT_EQ(own["entries"][0]["position"], 2);
  EXPECT_EQ(own["entries"][0]["player_id"], b.id);
  // A player without a score gets an empty list here, not an error.
  Guest d = NewGuest();
  EXPECT_TRUE(
      json::parse(client->Get("/v1/leaderboards/Gold/around-me", Auth(d.token))->body)["entries"]
          .empty());

  auto stats = client->Get("/v1/stats", Auth(a.token));
  // The extra pair of braces makes stats an array holding one object. With one pair fewer, the
  // JSON library would build a plain object and the comparison would fail.
  EXPECT_EQ(json::parse(stats->body), (json{{"stats", {{{"name", "Gold"}, {"value", 412345}}}}}));
  EXPECT_EQ(json::parse(client->Get("/v1/stats", Auth(d.token))->body)["stats"], json::array());

  // The order survives a restart: it is rebuilt from the store.
  Restart();
  json again = json::parse(client->Get("/v1/leaderboards/Gold")->body);
  // Compares with the entries read before the restart, so the tie between a and b must come back
  // in the same order and the reach times have to be stored too.
  EXPECT_EQ(again["entries"], body["entries"]);
}

TEST_F(Http, TwoWritersOnOneVersionOneWins) {
  Guest g = NewGuest();
  // If-Match names the version the writer builds on; 0 means that there is no save yet.
  auto first = client->Put("/v1/saves/mysave",
                           {{"Authorization", "Bearer " + g.token}, {"If-Match", "\"0\""}}, "v1",
                           "application/octet-stream");
  ASSERT_EQ(first->status, 200);
  EXPECT_EQ(json::parse(first->body)["version"], 1);

  // Sized before the threads start, so each thread writes its own slot and no lock is needed. The
  // slots are read after both joins.
  std::vector<int> statuses(2);
  std::vector<std::string> bodies(2);
  std::vector<std::thread> writers;
  for (int i = 0; i < 2; ++i)
    writers.emplace_back([&, i] {
      // Each writer has its own client and connection, so the two requests can overlap instead of
      // taking turns on a shared one.
      httplib::Client own("127.0.0.1", server->port());
      // Both writers claim to replace version 1. The first to be stored makes version 2, and the
      // other's claim is then out of date.
      auto res = own.Put("/v1/saves/mysave",
                         {{"Authorization", "Bearer " + g.token}, {"If-Match", "\"1\""}},
                         "writer" + std::to_string(i), "application/octet-stream");
      statuses[i] = res ? res->status : -1;
      bodies[i] = res ? res->body : "";
    });
  for (auto& w : writers) w.join();
  // Both bad outcomes are caught: if neither write succeeded, the first check below fails, and if
  // both did, the second fails.
  int winner = statuses[0] == 200 ? 0 : 1;
  EXPECT_EQ(statuses[winner], 200);
  EXPECT_EQ(statuses[1 - winner], 409);
  json conflict = json::parse(bodies[1 - winner]);
  EXPECT_EQ(conflict["code"], "conflict");
  // The loser is told the version that beat it, so it can fetch that save and try again on top of
  // it.
  EXPECT_EQ(conflict["current_version"], 2);

  auto save = client->Get("/v1/saves/mysave", Auth(g.token));
  ASSERT_EQ(save->status, 200);
  // The stored bytes must be the winner's, so the refused write left no trace.
  EXPECT_EQ(save->body, "writer" + std::to_string(winner));
  EXPECT_EQ(save->get_header_value("ETag"), "\"2\"");
  EXPECT_EQ(save->get_header_value("Content-Type"), "application/octet-stream");
}

TEST_F(Http, SavesKeepBytesAndFiveVersions) {
  Guest g = NewGuest();
  EXPECT_EQ(Code(client->Get("/v1/saves/mysave", Auth(g.token))), "no_save");
  json empty = json::parse(client->Get("/v1/saves/mysave/versions", Auth(g.token))->body);
  EXPECT_EQ(empty, (json{{"current", 0}, {"versions", json::array()}}));
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The bytes 0, 255 and 1 plus seven characters make 10.
  std::string bytes("\0\xff\x01 binary", 10);
  // v is the version each write builds on, so the writes with 0 to 5 create versions 1 to 6.
  for (int v = 0; v < 6; ++v) {
    auto res = client->Put(
        "/v1/saves/mysave",
        {{"Authorization", "Bearer " + g.token}, {"If-Match", "\"" + std::to_string(v) + "\""}},
        bytes + std::to_string(v), "application/octet-stream");
    ASSERT_EQ(res->status, 200) << res->body;
  }
  EXPECT_EQ(client->Get("/v1/saves/mysave", Auth(g.token))->body, bytes + "5");
  json list = json::parse(client->Get("/v1/saves/mysave/versions", Auth(g.token))->body);
  EXPECT_EQ(list["current"], 6);
  // Of six versions the newest five remain, listed newest first: 6 down to 2, with version 1
  // dropped. The size of 11 is the 10 bytes plus one digit.
  ASSERT_EQ(list["versions"].size(), 5u);
  EXPECT_EQ(list["versions"][0]["version"], 6);
  EXPECT_EQ(list["versions"][0]["size"], 11);
  EXPECT_EQ(list["versions"][4]["version"], 2);
  // Another player sees none of it.
  Guest other = NewGuest();
  EXPECT_EQ(Code(client->Get("/v1/saves/mysave", Auth(other.token))), "no_save");
}

TEST_F(Http, BadRequestsGetJsonErrorsAndStoreNothing) {
  Guest g = NewGuest();
  auto auth = Auth(g.token);
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    bool with_token;
    int status;
    const char* code;
  };
  // A value of the wrong type (12.5 or "5") is a bad_request, while a whole number that is no
  // score code is a bad_value: 100000, -5, one past the largest 32-bit integer, and the largest
  // unsigned 64-bit one. No row sends If-Match, so the PUT rows also show that a bad name or an
  // oversized body is reported ahead of the missing version.
  const Case cases[] = {
      {"POST", "/v1/sessions", "not json", false, 400, "bad_request"},
      {"POST", "/v1/sessions", R"({"player_id": 5, "secret": "x"})", false, 400, "bad_request"},
      {"POST", "/v1/sessions",
       R"({"player_id": "1234567890123", "secret": ")" + std::string(64, 'a') + "\"}", false, 400,
       "bad_request"},
      {"POST", "/v1/sessions", R"({"player_id": "123", "secret": "abc"})", false, 400,
       "bad_request"},
      {"POST", "/v1/guests", "[1]", false, 400, "bad_request"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": 100000})", true, 400, "bad_value"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": -5})", true, 400, "bad_value"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": 2147483648})", true, 400, "bad_value"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": 18446744073709551615})", true, 400,
       "bad_value"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": 12.5})", true, 400, "bad_request"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": "5"})", true, 400, "bad_request"},
      {"POST", "/v1/stats", R"({"name": "Ruby", "value": 5})", true, 404, "unknown_statistic"},
      {"POST", "/v1/stats", "{", true, 400, "bad_request"},
      {"POST", "/v1/stats", R"({"name": "Gold", "value": 5})", false, 401, "token_missing"},
      {"GET", "/v1/profile", "", false, 401, "token_missing"},
      {"PUT", "/v1/saves/mysave", std::string(64 * 1024 + 1, 'x'), true, 413, "too_large"},
      {"PUT", "/v1/saves/mysave", std::string(200 * 1024, 'x'), true, 413, "too_large"},
      {"PUT", "/v1/saves/mysave", "bytes", true, 428, "version_required"},
      {"PUT", "/v1/saves/bad-name", "bytes", true, 400, "bad_request"},
      {"GET", "/v1/saves/" + std::string(33, 'a'), "", true, 400, "bad_request"},
      {"GET", "/v1/leaderboards/Ruby", "", false, 404, "unknown_statistic"},
      {"GET", "/v1/leaderboards/Gold?count=0", "", false, 400, "bad_request"},
      {"GET", "/v1/leaderboards/Gold?count=101", "", false, 400, "bad_request"},
      {"GET", "/v1/nothing", "", false, 404, "not_found"},
      {"DELETE", "/v1/stats", "", true, 405, "method_not_allowed"},
      {"GET", "/v1/guests", "", false, 405, "method_not_allowed"},
  };
  for (const Case& c : cases) {
    httplib::Headers headers = c.with_token ? auth : httplib::Headers{};
    // The method is turned into a std::string because == on two char pointers would compare
    // addresses, not text.
    httplib::Result res = std::string(c.method) == "GET" ? client->Get(c.path, headers)
                          : std::string(c.method) == "PUT"
                              ? client->Put(c.path, headers, c.body, "application/octet-stream")
                          : std::string(c.method) == "POST"
                              ? client->Post(c.path, headers, c.body, "application/json")
                              : client->Delete(c.path, headers);
    ASSERT_TRUE(res) << c.method << " " << c.path;
    // The body is cut to 60 characters so that a failing row does not print 200 KiB.
    EXPECT_EQ(res->status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 60);
    EXPECT_EQ(Code(res), c.code) << c.method << " " << c.path << " " << c.body.substr(0, 60);
  }
  // Checked once after all the rows, so a single refused request that stored something is enough
  // to fail here.
  EXPECT_EQ(json::parse(client->Get("/v1/stats", auth)->body)["stats"], json::array());
  EXPECT_EQ(json::parse(client->Get("/v1/leaderboards/Gold")->body)["total"], 0);
  EXPECT_EQ(Code(client->Get("/v1/saves/mysave", auth)), "no_save");

  // An If-Match that is not a whole version number is refused, and writes nothing.
  for (const char* version :
       {"3x", "\"3x\"", "-1", "\"-1\"", "abc", "", "\"\"", "\"1", "1.0", "99999999999999999999"}) {
    auto res = client->Put("/v1/saves/mysave",
                           {{"Authorization", "Bearer " + g.token}, {"If-Match", version}}, "bytes",
                           "application/octet-stream");
    ASSERT_TRUE(res) << version;
    // A header that is there but empty is malformed and gives 400, unlike a missing one, which
    // gives 428 above. The last text in the list does not fit in 64 bits, so it must be refused
    // and not wrap round to some other version.
    EXPECT_EQ(res->status, 400) << version;
    EXPECT_EQ(Code(res), "bad_request") << version;
  }
  EXPECT_EQ(Code(client->Get("/v1/saves/mysave", auth)), "no_save");

  // Exactly 64 KiB is allowed.
  auto full = client->Put("/v1/saves/mysave",
                          {{"Authorization", "Bearer " + g.token}, {"If-Match", "\"0\""}},
                          std::string(64 * 1024, 'x'), "application/octet-stream");
  // Together with the row of 64 * 1024 + 1 bytes above, this fixes the limit: 65536 bytes pass and
  // 65537 do not.
  EXPECT_EQ(full->status, 200);
}

TEST_F(Http, TokensSurviveRestartAndRejectForgeryAndExpiry) {
  Guest g = NewGuest();
  EXPECT_EQ(PostGold(g, 123), 123);
  Restart();
  // The token came from the process before the restart, so what the server needs to check it has
  // to outlive that process.
  auto profile = client->Get("/v1/profile", Auth(g.token));
  EXPECT_EQ(profile->status, 200);
  std::string forged = g.token;
  // Picks a character that differs from the one there, so the token is changed for certain while
  // its length and the rest stay.
  forged[0] = forged[0] == '1' ? '2' : '1';
  EXPECT_EQ(Code(client->Get("/v1/profile", Auth(forged))), "token_invalid");
  EXPECT_EQ(Code(client->Get("/v1/profile", Auth("x"))), "token_invalid");
  // Data posted before the restart is still there.
  EXPECT_EQ(json::parse(client->Get("/v1/stats", Auth(g.token))->body)["stats"][0]["value"], 123);

  // Two seconds: a token signed late in a second still has more than one left for the first use.
  Restart({"--token-ttl", "2", "--rate-ip", "0", "--rate-register", "0", "--rate-account", "0"});
  // Signed in after the restart, because the lifetime of two seconds is meant for tokens this
  // process issues.
  std::string short_lived = SignIn(g.id, g.secret);
  ASSERT_FALSE(short_lived.empty());
  EXPECT_EQ(client->Get("/v1/profile", Auth(short_lived))->status, 200);
  // 100 ms past the two seconds. The answer must then be token_expired, apart from the
  // token_invalid of a forged one, so a client can tell that signing in again will help.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto expired = client->Get("/v1/profile", Auth(short_lived));
  EXPECT_EQ(expired->status, 401);
  EXPECT_EQ(Code(expired), "token_expired");
}

TEST_F(Http, AcknowledgedWritesSurviveSigterm) {
  Guest g = NewGuest();
  // The code 4012345 stands for 12345 followed by 40 zeros. It passes because SetUp started the
  // server with the score ceiling off.
  PostGold(g, 4012345);
  auto put = client->Put("/v1/saves/mysave",
                         {{"Authorization", "Bearer " + g.token}, {"If-Match", "\"0\""}}, "kept",
                         "application/octet-stream");
  ASSERT_EQ(put->status, 200);
  // Stop has to return 0 here, and what was answered with 200 before it must be readable from the
  // new process.
  Restart();
  EXPECT_EQ(client->Get("/v1/saves/mysave", Auth(g.token))->body, "kept");
  json board = json::parse(client->Get("/v1/leaderboards/Gold")->body);
  EXPECT_EQ(board["entries"][0]["value"], 4012345);
  EXPECT_EQ(board["entries"][0]["player_id"], g.id);
  EXPECT_EQ(json::parse(client->Get("/v1/health")->body), (json{{"ok", true}}));
}

// The built-in ceiling judges every Gold post by the account's age alone: a cheater posting every
// fifth of a second from registration gets no further than twice the fastest bot's first minute.
TEST_F(Http, ScoreCeilingIsOnAndPostingOftenGainsNothing) {
  // Leaving out --score-ceiling puts the built-in table in force, unlike the default arguments of
  // Restart.
  Restart({"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0"});
  Guest g = NewGuest();
  // The largest 32-bit code means 83647 followed by 21474 zeros. A score over the ceiling gets
  // 422, apart from the 400 for a value that is no code at all.
  PostGold(g, 2147483647, 422);
  vs_server::ScoreCeiling shipped;
  std::string error;
  ASSERT_TRUE(shipped.Parse(vs_server::ShippedScoreCeiling(), error)) << error;
  // The bound is twice the gold in the second row of the built-in table, read from the table so
  // that it follows any change there. It is a logarithm because codes reach far beyond what a
  // double can hold.
  const double first_minute = std::log10(shipped.rows().at(1).gold * 2);
  // Climbing threefold a post until refused, then asking again and again: under a rule that
  // allowed so much more per post, the refused amount would soon pass.
  int64_t best = 0, amount = 1000;
  // Twenty posts with 50 ms between them take about a second, far inside the first minute. Even if
  // all were accepted, the amount would end near 3.5e12, which fits in 64 bits.
  for (int post = 0; post < 20; ++post) {
    // Up to 81000 the code is the amount itself; the next step, 243000, becomes 124300.
    int64_t code = CodeOf(amount);
    auto res = client->Post("/v1/stats", Auth(g.token),
                            json{{"name", "Gold"}, {"value", code}}.dump(), "application/json");
    ASSERT_TRUE(res);
    if (res->status == 200) {
      best = code;
      // The amount grows only after an accepted post, so a refused one is asked for again
      // unchanged.
      amount *= 3;
    } else {
      EXPECT_EQ(Code(res), "implausible_score") << post;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The first post at least must pass; a ceiling that refused everything would meet the upper
  // bound below just as well.
  EXPECT_GE(best, 1000);
  EXPECT_LE(vs_server::ScoreLog10(best), first_minute);
  EXPECT_EQ(json::parse(client->Get("/v1/stats", Auth(g.token))->body)["stats"][0]["value"], best);

  // Another table by file, or none.
  std::filesystem::create_directories(dir);
  const std::filesystem::path table = dir / "ceiling.txt";
  // The temporary stream closes at the end of the statement, so the whole table is on disk before
  // the server starts and reads it.
  std::ofstream(table) << "# minutes gold\n0 0\n1 500\n61 1e6\n";
  Restart({"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--score-ceiling",
           table.string()});
  Guest h = NewGuest();
  // The line falls between 1000 and 1001, twice the 500 of the one-minute row, although the
  // account is only moments old.
  PostGold(h, 1001, 422);
  EXPECT_EQ(PostGold(h, 1000), 1000);
  Restart(
      {"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--score-ceiling", "off"});
  // The code refused at the top of this test now passes, and it replaces the 1000 that the
  // previous process stored for the same player.
  EXPECT_EQ(PostGold(h, 2147483647), 2147483647);

  // A table that cannot be read stops the server at start.
  std::ofstream(table) << "0 1000\n0 5\n";
  // The running server is released first, so the failing start is not disturbed by another process
  // on the same directory. This table gives minute 0 twice, with less gold the second time.
  server.reset();
  test_support::ServerProcess bad(VS_SERVER_BINARY, dir, 0, {"--score-ceiling", table.string()});
  EXPECT_FALSE(bad.running());
}

TEST_F(Http, SmallLimitsAnswer429WithRetryAfter) {
  Restart({"--rate-register", "2", "--rate-account", "3", "--rate-ip", "0"});
  auto first = client->Post("/v1/guests", "", "application/json");
  ASSERT_EQ(first->status, 201);
  json guest = json::parse(first->body);
  // Spends the second and last registration of the allowance, so the third is the one refused.
  client->Post("/v1/guests", "", "application/json");
  auto third = client->Post("/v1/guests", "", "application/json");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 429);
  EXPECT_EQ(Code(third), "rate_limited");
  // std::stoi throws when the header is missing or not a number, and the test fails then too.
  EXPECT_GE(std::stoi(third->get_header_value("Retry-After")), 1);

  // Built from the first answer because NewGuest would register again, and the registrations are
  // used up.
  Guest g{guest["player_id"], guest["secret"], ""};
  g.token = SignIn(g.id, g.secret);
  PostGold(g, 1);
  // The second post is refused already, yet the read below is still answered, so a limit of 3 must
  // not be taken to mean three posts.
  auto limited = client->Post("/v1/stats", Auth(g.token), R"({"name": "Gold", "value": 2})",
                              "application/json");
  EXPECT_EQ(limited->status, 429);
  EXPECT_GE(std::stoi(limited->get_header_value("Retry-After")), 1);
  // The refused post stored nothing.
  EXPECT_EQ(json::parse(client->Get("/v1/stats", Auth(g.token))->body)["stats"][0]["value"], 1);

  Restart({"--rate-ip", "1", "--rate-register", "0", "--rate-account", "0"});
  int refused = 0;
  // Five quick requests against a limit of 1. The check asks for one refusal or more, not an exact
  // count, which would depend on timing. The health route counts towards the limit as well.
  for (int i = 0; i < 5; ++i) {
    auto res = client->Get("/v1/health");
    if (res && res->status == 429) {
      ++refused;
      EXPECT_EQ(Code(res), "rate_limited");
      EXPECT_FALSE(res->get_header_value("Retry-After").empty());
    }
  }
  EXPECT_GE(refused, 1);
}

// Guesses at one account's secret are bounded whatever the address they come from.
TEST_F(Http, SignInsAreLimitedPerPlayerId) {
  Restart({"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--rate-sign-in", "3"});
  Guest g = NewGuest();  // one sign-in
  Guest other = NewGuest();
  std::string wrong = g.secret;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  auto guess = [&](const std::string& secret) {
    return client->Post("/v1/sessions", json{{"player_id", g.id}, {"secret", secret}}.dump(),
                        "application/json");
  };
  // With the sign-in inside NewGuest, the two wrong guesses bring this player to the limit of 3.
  // The fourth try carries the right secret and is refused all the same, so the limit is applied
  // whatever the secret.
  EXPECT_EQ(guess(wrong)->status, 401);
  EXPECT_EQ(guess(wrong)->status, 401);
  auto limited = guess(g.secret);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(Code(limited), "rate_limited");
  EXPECT_GE(std::stoi(limited->get_header_value("Retry-After")), 1);
  // The other player has spent only its first sign-in, so one account's used-up limit does not
  // lock out the rest.
  EXPECT_FALSE(SignIn(other.id, other.secret).empty());
  // A body that names no player is refused as before.
  EXPECT_EQ(client->Post("/v1/sessions", "{}", "application/json")->status, 400);
}

// Moving to a new phone: the old device asks for a code, the new one redeems it and receives the
// account with a new secret; the old secret and every earlier token stop working.
class Transfer : public Http {
 protected:
  // Adds the transfer and sign-in limits to those that Restart turns off by default. SetUp still
  // starts the server with its own defaults, so a test has to call Restart(kNoLimits) itself.
  const std::vector<std::string> kNoLimits = {"--rate-ip",      "0", "--rate-register", "0",
                                              "--rate-account", "0", "--rate-transfer", "0",
                                              "--rate-sign-in", "0", "--score-ceiling", "off"};
  httplib::Result NewCode(const Guest& g) {
    return client->Post("/v1/transfer-codes", Auth(g.token), "", "application/json");
  }
  // Hides the CodeOf for gold amounts inside this class. An empty string means that no code was
  // made.
  std::string CodeOf(const Guest& g) {
    auto res = NewCode(g);
    if (!res || res->status != 201) return "";
    return json::parse(res->body).value("code", "");
  }
  // Sends no token: the new device has none yet, and the code alone names the account.
  httplib::Result Redeem(const std::string& code) {
    return client->Post("/v1/transfers", json{{"code", code}}.dump(), "application/json");
  }
};

TEST_F(Transfer, TheNewDeviceGetsTheAccountAndTheOldOneIsSignedOut) {
  Restart(kNoLimits);
  Guest old_device = NewGuest();
  EXPECT_EQ(PostGold(old_device, 4012345), 4012345);
  auto put = client->Put("/v1/saves/mysave",
                         {{"Authorization", "Bearer " + old_device.token}, {"If-Match", "\"0\""}},
                         "progress", "application/octet-stream");
  ASSERT_EQ(put->status, 200);

  auto made = NewCode(old_device);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->status, 201) << made->body;
  json answer = json::parse(made->body);
  // 86400 seconds is one day.
  EXPECT_EQ(answer["expires_in"], 86400);
  std::string code = answer["code"];
  ASSERT_EQ(code.size(), 14u) << code;
  for (size_t i = 0; i < code.size(); ++i) {
    // Three groups of four with dashes at 4 and 9 make the 14 characters. The alphabet leaves out
    // 0, 1, I, L and O, which are easily misread when copied by hand.
    if (i == 4 || i == 9)
      EXPECT_EQ(code[i], '-') << code;
    else
      EXPECT_NE(std::string_view("23456789ABCDEFGHJKMNPQRSTUVWXYZ").find(code[i]),
                std::string_view::npos)
          << code;
  }
  // Typed on the other phone in lower case, with spaces.
  std::string typed = code.substr(0, 4) + " " + code.substr(5, 4) + " " + code.substr(10);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values.
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto redeemed = Redeem(typed);
  ASSERT_TRUE(redeemed);
  ASSERT_EQ(redeemed->status, 200) << redeemed->body;
  json account = json::parse(redeemed->body);
  EXPECT_EQ(account["player_id"], old_device.id);
  EXPECT_EQ(account["display_name"], "User_" + old_device.id);
  Guest new_device{account["player_id"], account["secret"], ""};
  EXPECT_EQ(new_device.secret.size(), 64u);
  // The transfer has to replace the secret; if both devices shared one, the old device could
  // simply sign in again.
  EXPECT_NE(new_device.secret, old_device.secret);

  // The old device: its secret no longer signs in and its token no longer works.
  auto old_sign_in = client->Post(
      "/v1/sessions", json{{"player_id", old_device.id}, {"secret", old_device.secret}}.dump(),
      "application/json");
  EXPECT_EQ(old_sign_in->status, 401);
  EXPECT_EQ(Code(old_sign_in), "bad_credentials");
  // The old token is still within its lifetime, so the answer is token_invalid and not
  // token_expired: the transfer itself has ended it.
  for (const char* path : {"/v1/profile", "/v1/stats", "/v1/saves/mysave"}) {
    auto res = client->Get(path, Auth(old_device.token));
    EXPECT_EQ(res->status, 401) << path;
    EXPECT_EQ(Code(res), "token_invalid") << path;
  }
  // The old device cannot make a fresh code either, which would let it take the account back.
  EXPECT_EQ(Code(NewCode(old_device)), "token_invalid");

  // The new device keeps the id, the name, the score and the cloud save.
  new_device.token = SignIn(new_device.id, new_device.secret);
  ASSERT_FALSE(new_device.token.empty());
  EXPECT_EQ(
      json::parse(client->Get("/v1/stats", Auth(new_device.token))->body)["stats"][0]["value"],
      4012345);
  EXPECT_EQ(client->Get("/v1/saves/mysave", Auth(new_device.token))->body, "progress");
  json board = json::parse(client->Get("/v1/leaderboards/Gold")->body);
  // One entry under the same id: the account moved and was not copied.
  EXPECT_EQ(board["total"], 1);
  EXPECT_EQ(board["entries"][0]["player_id"], old_device.id);

  // A used code is gone; so is an unknown one. The new secret survives a restart.
  EXPECT_EQ(Code(Redeem(code)), "unknown_code");
  EXPECT_EQ(Redeem(code)->status, 404);
  Restart(kNoLimits);
  EXPECT_FALSE(SignIn(new_device.id, new_device.secret).empty());
  // The refusal of the old secret has to be stored too, or a restart would bring it back.
  EXPECT_EQ(SignIn(old_device.id, old_device.secret), "");
}

TEST_F(Transfer, WrongMalformedReplacedAndExpiredCodes) {
  Restart(kNoLimits);
  Guest g = NewGuest();
  // Making the second code cancels the first, which the first row of the table checks.
  std::string first = CodeOf(g);
  std::string second = CodeOf(g);
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);
  struct Case {
    std::string body;
    int status;
    const char* code;
  };
  // The status depends on the form: twelve symbols of the alphabet that match no code give 404,
  // while eleven symbols, a 0 or a JSON number give 400.
  const Case cases[] = {
      {json{{"code", first}}.dump(), 404, "unknown_code"},  // replaced by the second
      {json{{"code", "2345-6789-ABCD"}}.dump(), 404, "unknown_code"},
      {json{{"code", "2345-6789-ABC"}}.dump(), 400, "bad_request"},
      {json{{"code", "2345-6789-ABC0"}}.dump(), 400, "bad_request"},
      {json{{"code", 123456789012}}.dump(), 400, "bad_request"},
      {"{}", 400, "bad_request"},
      {"", 400, "bad_request"},
      {"not json", 400, "bad_request"},
  };
  for (const Case& c : cases) {
    auto res = client->Post("/v1/transfers", c.body, "application/json");
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, c.status) << c.body;
    EXPECT_EQ(Code(res), c.code) << c.body;
  }
  // Making a code needs a token.
  EXPECT_EQ(client->Post("/v1/transfer-codes", "", "application/json")->status, 401);

  std::vector<std::string> short_lived = kNoLimits;
  short_lived.insert(short_lived.end(), {"--transfer-code-ttl", "1"});
  Restart(short_lived);
  // Uses the token from before the restart, so the new lifetime applies to a code while the
  // account stays the same.
  std::string expiring = CodeOf(g);
  ASSERT_FALSE(expiring.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  auto late = Redeem(expiring);
  // An expired code is answered with 410 and not the 404 of an unknown one, so the player can be
  // told to make a new code.
  EXPECT_EQ(late->status, 410);
  EXPECT_EQ(Code(late), "code_expired");
  // Nothing changed: the secret and the token still work.
  EXPECT_FALSE(SignIn(g.id, g.secret).empty());
  EXPECT_EQ(client->Get("/v1/profile", Auth(g.token))->status, 200);
}

TEST_F(Transfer, CodesAndGuessesAreRateLimited) {
  Restart(
      {"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--rate-transfer", "0"});
  Guest g = NewGuest();
  // A handful of codes an hour per account.
  int made = 0;
  // Counts accepted codes: five pass, the sixth gets 429 and leaves the loop with made at 5. The
  // bound of 20 ends the loop if no limit applies.
  for (; made < 20; ++made) {
    auto res = NewCode(g);
    ASSERT_TRUE(res);
    if (res->status == 201) continue;
    EXPECT_EQ(res->status, 429);
    EXPECT_GE(std::stoi(res->get_header_value("Retry-After")), 1);
    break;
  }
  // This limit holds although --rate-transfer is 0, so it is separate from the one per address
  // tested next.
  EXPECT_EQ(made, 5);

  // Per client address, codes made and redeemed together.
  Restart(
      {"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--rate-transfer", "3"});
  Guest h = NewGuest();
  // One code made and two wrong redemptions use up the 3, and the fourth request gets 429 where an
  // unknown code would otherwise give 404.
  ASSERT_EQ(NewCode(h)->status, 201);
  EXPECT_EQ(Redeem("2345-6789-ABCD")->status, 404);
  EXPECT_EQ(Redeem("2345-6789-ABCE")->status, 404);
  auto address_limited = Redeem("2345-6789-ABCF");
  EXPECT_EQ(address_limited->status, 429);
  EXPECT_EQ(Code(address_limited), "rate_limited");

  // Failed redemptions across every client: once they are spent, even a good code waits.
  Restart({"--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--rate-transfer", "0",
           "--rate-transfer-failures", "3"});
  Guest k = NewGuest();
  std::string good = CodeOf(k);
  ASSERT_FALSE(good.empty());
  for (const char* wrong : {"2345-6789-ABCD", "2345-6789-ABCE", "2345-6789-ABCF"})
    EXPECT_EQ(Redeem(wrong)->status, 404) << wrong;
  // The code is valid and unused, so the 429 shows that spent failures block a redemption before
  // the code can take effect.
  auto guessing = Redeem(good);
  EXPECT_EQ(guessing->status, 429);
  EXPECT_GE(std::stoi(guessing->get_header_value("Retry-After")), 1);
  // The token would be invalid had the code been redeemed, so this also shows that the refused
  // attempt changed nothing.
  EXPECT_EQ(client->Get("/v1/profile", Auth(k.token))->status, 200);
}

}  // namespace
