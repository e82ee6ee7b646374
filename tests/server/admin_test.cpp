// veinstrike-admin against a running veinstrike-server: on SQLite with the ranks in the server's
// process, and on PostgreSQL with the ranks in Redis. The board follows every change.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/postgres_process.h"
#include "../support/redis_process.h"
#include "../support/server_process.h"

namespace {

using json = nlohmann::json;

// Credentials of one guest account. The token is the one issued at creation, so a test can present
// it again after a ban.
struct Player {
  std::string id, secret, token;
};

// Result of one run of the admin tool. The code stays -1 when the command could not be started or
// did not exit normally, which matches none of the exit codes 0, 1 and 2 that the tests expect.
struct Ran {
  int code = -1;
  std::string said;  // stdout and stderr
};

class Admin : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The name joins process id, store and test name, so concurrent runs do not share data. For a
    // parameterised test name() already ends in "/sqlite" or "/postgres", which makes this path
    // two levels deep and is why create_directories is used below.
    dir = std::filesystem::temp_directory_path() /
          ("vs_admin_" + std::to_string(getpid()) + "_" + GetParam() + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (GetParam() == "postgres") {
      // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, which
      // copes with a server that was never created.
      if (const char* missing = test_support::RedisProcess::Missing()) FAIL() << missing;
      redis = std::make_unique<test_support::RedisProcess>();
      ASSERT_TRUE(redis->running());
      test_support::PostgresProcess& pg = test_support::SharedPostgres();
      ASSERT_TRUE(pg.running()) << pg.error();
      std::string error;
      // Redis is started anew for each test, while the PostgreSQL process is shared and the test
      // asks it for a database of its own. An empty name signals failure, with the reason in
      // error.
      std::string database = pg.NewDatabase("admin", error);
      ASSERT_FALSE(database.empty()) << error;
      store_flags = {"--db", pg.url(database)};
    } else {
      store_flags = {"--data-dir", dir.string()};
    }
    Start();
  }
  void TearDown() override {
    // The server has to be gone before the directory it was started with is deleted.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Also called in mid-test after Stop(). It reuses the same directory and store, so the new
  // server sees what the admin tool changed in between. The client is rebuilt because the port is
  // read from the new process.
  void Start() {
    std::vector<std::string> flags = {"--rate-ip",       "0",  "--rate-register", "0",
                                      "--rate-account",  "0",  "--rate-sign-in",  "0",
                                      "--score-ceiling", "off"};
    // Server and admin tool must name the same database, so the URL is taken from store_flags.
    // Only the server is told about Redis.
    if (GetParam() == "postgres")
      flags.insert(flags.end(), {"--db", store_flags[1], "--redis", redis->url()});
    server = std::make_unique<test_support::ServerProcess>(VS_SERVER_BINARY, dir, 0, flags);
    ASSERT_TRUE(server->running()) << server->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  // Registers a guest, signs it in and posts its Gold score through the server, so the player is
  // on the board before the admin tool touches it.
  Player NewPlayer(int64_t gold) {
    Player p;
    json guest = json::parse(client->Post("/v1/guests", "", "application/json")->body);
    p.id = guest["player_id"];
    p.secret = guest["secret"];
    p.token = SignIn(p).second;
    auto post = client->Post("/v1/stats", Auth(p), json{{"name", "Gold"}, {"value", gold}}.dump(),
                             "application/json");
    EXPECT_EQ(post->status, 200) << post->body;
    return p;
  }
  // Gives the HTTP status with the token on 200, or with the error code otherwise, such as {403,
  // "banned"}. A request without a response gives -1.
  std::pair<int, std::string> SignIn(const Player& p) {
    auto res = client->Post("/v1/sessions", json{{"player_id", p.id}, {"secret", p.secret}}.dump(),
                            "application/json");
    if (!res) return {-1, ""};
    json body = json::parse(res->body);
    return {res->status, res->status == 200 ? body["token"] : body["code"]};
  }
  httplib::Headers Auth(const Player& p) { return {{"Authorization", "Bearer " + p.token}}; }
  // Runs the tool through the shell and waits for it to end. Each word is put in single quotes so
  // that a database URL arrives unchanged; a word must therefore not contain a single quote
  // itself. Pass with_store as false when the words name their own store or when none should be
  // named.
  Ran Run(const std::vector<std::string>& words, bool with_store = true) {
    std::string command = VS_ADMIN_BINARY;
    if (with_store)
      for (const std::string& w : store_flags) command += " '" + w + "'";
    for (const std::string& w : words) command += " '" + w + "'";
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return ran;
    char buf[512];
    // Reads to end of file before pclose, so the tool can write all its output without blocking or
    // losing the pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) ran.said.append(buf, n);
    int status = pclose(pipe);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
  }
  // "id:value" of each place on the board.
  std::vector<std::string> Board() {
    auto res = client->Get("/v1/leaderboards/Gold");
    std::vector<std::string> board;
    // A failed request yields a marker entry, so it cannot be mistaken for an empty board.
    if (!res || res->status != 200) return {"no board"};
    const json body = json::parse(res->body);
    for (const json& e : body["entries"])
      board.push_back(e["player_id"].get<std::string>() + ":" +
                      std::to_string(e["value"].get<int64_t>()));
    return board;
  }
  // The board once it shows `want`, or as it stands after five seconds.
  std::vector<std::string> BoardBecomes(const std::vector<std::string>& want) {
    // The tool changes the store from another process, so the running server may show the change a
    // little later. On timeout the last board is returned, not a failure, and the caller's
    // EXPECT_EQ then prints what was really there.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> board = Board();
    while (board != want && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      board = Board();
    }
    return board;
  }

  std::filesystem::path dir;
  // A flag followed by its value; Start reads the database URL at index 1.
  std::vector<std::string> store_flags;
  // Null on SQLite. Declared before server, so it is destroyed after it.
  std::unique_ptr<test_support::RedisProcess> redis;
  std::unique_ptr<test_support::ServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

std::string Entry(const Player& p, int64_t value) { return p.id + ":" + std::to_string(value); }

TEST_P(Admin, BanRemoveAndResetReachTheRunningServersBoard) {
  Player a = NewPlayer(3000), b = NewPlayer(2000), c = NewPlayer(1000);
  ASSERT_EQ(Board(), (std::vector<std::string>{Entry(a, 3000), Entry(b, 2000), Entry(c, 1000)}));

  Ran shown = Run({"show", b.id});
  EXPECT_EQ(shown.code, 0) << shown.said;
  // The space after 2000 keeps a longer number such as 20000 from matching.
  const std::string lines[] = {"player_id " + b.id, "display_name User_" + b.id, "banned no",
                               "gold 2000 "};
  for (const std::string& line : lines)
    EXPECT_NE(shown.said.find(line), std::string::npos) << shown.said;

  // A banned player leaves the board and can neither sign in nor use its token.
  EXPECT_EQ(Run({"ban", b.id}).code, 0);
  EXPECT_EQ(BoardBecomes({Entry(a, 3000), Entry(c, 1000)}),
            (std::vector<std::string>{Entry(a, 3000), Entry(c, 1000)}));
  EXPECT_EQ(SignIn(b), (std::pair<int, std::string>{403, "banned"}));
  auto profile = client->Get("/v1/profile", Auth(b));
  EXPECT_EQ(profile->status, 403);
  // The refused 9000 must leave no trace: after the unban below, the board shows 2000 again.
  auto post =
      client->Post("/v1/stats", Auth(b), R"({"name": "Gold", "value": 9000})", "application/json");
  EXPECT_EQ(post->status, 403);
  EXPECT_NE(Run({"show", b.id}).said.find("banned yes"), std::string::npos);

  // Unbanned, it is back with the score it had.
  EXPECT_EQ(Run({"unban", b.id}).code, 0);
  EXPECT_EQ(BoardBecomes({Entry(a, 3000), Entry(b, 2000), Entry(c, 1000)}),
            (std::vector<std::string>{Entry(a, 3000), Entry(b, 2000), Entry(c, 1000)}));
  EXPECT_EQ(SignIn(b).first, 200);

  // A removed score leaves the board; a reset one may go down.
  EXPECT_EQ(Run({"remove-score", c.id}).code, 0);
  Ran again = Run({"remove-score", c.id});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.said.find("has no Gold score"), std::string::npos) << again.said;
  // 500 is below the 3000 that a holds, so a also drops behind b. The single wait below covers
  // both this reset and the removal of c.
  EXPECT_EQ(Run({"reset-score", a.id, "500"}).code, 0);
  EXPECT_EQ(BoardBecomes({Entry(b, 2000), Entry(a, 500)}),
            (std::vector<std::string>{Entry(b, 2000), Entry(a, 500)}));
  EXPECT_NE(Run({"show", c.id}).said.find("gold none"), std::string::npos);

  // A change made while no server runs is there when one starts.
  ASSERT_EQ(server->Stop(), 0);
  EXPECT_EQ(Run({"ban", b.id}).code, 0);
  Start();
  // Read without polling, because the ban was stored before this server started. The earlier
  // removal and reset must have survived the restart too.
  EXPECT_EQ(Board(), (std::vector<std::string>{Entry(a, 500)}));
}

// Exit code 1 means a well-formed command found no such player, score or database; 2 means the
// command line itself was wrong.
TEST_P(Admin, MistakesAreRefusedAndChangeNothing) {
  Player a = NewPlayer(3000);
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"show", "999999999"}, 1, "no player 999999999"},
      {{"ban", "999999999"}, 1, "no player 999999999"},
      {{"reset-score", "999999999", "5"}, 1, "no player 999999999"},
      {{"reset-score", a.id, "100000"}, 2, "not a score code"},
      {{"reset-score", a.id, "-1"}, 2, "not a score code"},
      {{"reset-score", a.id}, 2, "takes a player id and a value"},
      {{"ban", a.id, "now"}, 2, "takes a player id"},
      {{"ban", "12a"}, 2, "1 to 12 digits"},
      {{"promote", a.id}, 2, "unknown command promote"},
  };
  for (const Case& c : cases) {
    Ran ran = Run(c.words);
    EXPECT_EQ(ran.code, c.code) << c.words[0] << ": " << ran.said;
    EXPECT_NE(ran.said.find(c.says), std::string::npos) << ran.said;
  }
  Ran nowhere = Run({"--data-dir", (dir / "nowhere").string(), "show", a.id}, false);
  EXPECT_EQ(nowhere.code, 1);
  EXPECT_NE(nowhere.said.find("no database at"), std::string::npos) << nowhere.said;
  // A mistyped directory must not leave a new, empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere" / "veinstrike.db"));
  EXPECT_EQ(Run({"show", a.id}, false).code, 2);  // no store named
  EXPECT_EQ(Board(), (std::vector<std::string>{Entry(a, 3000)}));
}

INSTANTIATE_TEST_SUITE_P(Stores, Admin, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Becomes the suffix of the test name, so it may hold only letters,
                           // digits and underscores.
                           return info.param;
                         });

}  // namespace
