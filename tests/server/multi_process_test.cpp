// Two veinstrike-server processes on one port (SO_REUSEPORT) and one Redis, sharing one store (a
// SQLite data dir, or one PostgreSQL database): whichever process a connection lands on, a
// player's token, place and rate limit are the same.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>

#include "../support/postgres_process.h"
#include "../support/redis_process.h"
#include "../support/server_process.h"

namespace {

using json = nlohmann::json;
using test_support::RedisProcess;
using test_support::ServerProcess;

struct Player {
  std::string id, secret, token;
  int64_t value = 0;
};

// The store both processes share: "sqlite" (one file in their data dir) or "postgres".
class MultiProcess : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (const char* missing = RedisProcess::Missing()) FAIL() << missing;
    ASSERT_TRUE(redis.running());
    dir = std::filesystem::temp_directory_path() / ("vs_multi_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (GetParam() == "postgres") {
      test_support::PostgresProcess& pg = test_support::SharedPostgres();
      ASSERT_TRUE(pg.running()) << pg.error();
      std::string error;
      std::string database = pg.NewDatabase("multi", error);
      ASSERT_FALSE(database.empty()) << error;
      db_url = pg.url(database);
    }
    first = Start(0, "first.log");
    ASSERT_TRUE(first->running()) << first->output();
    second = Start(first->port(), "second.log");
    ASSERT_TRUE(second->running()) << second->output();
  }
  void TearDown() override {
    second.reset();
    first.reset();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<ServerProcess> Start(int port, const std::string& log, bool reuse = true) {
    std::vector<std::string> flags = {
        "--redis", redis.url(),      "--rate-ip", "0",     "--rate-register",
        "0",       "--rate-account", "6",         "--log", (dir / log).string()};
    if (reuse) flags.push_back("--reuse-port");
    if (!db_url.empty()) flags.insert(flags.end(), {"--db", db_url});
    return std::make_unique<ServerProcess>(VS_SERVER_BINARY, dir, port, flags);
  }
  // A fresh connection each time, so the kernel picks a process for every request.
  httplib::Result Send(const std::string& method, const std::string& path,
                       const std::string& token = "", const std::string& body = "") {
    httplib::Client client("127.0.0.1", first->port());
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (method == "GET") return client.Get(path, headers);
    return client.Post(path, headers, body, "application/json");
  }
  // The requests each process has logged so far.
  static int Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }
  bool BothAnswered() { return Lines(dir / "first.log") > 0 && Lines(dir / "second.log") > 0; }

  RedisProcess redis;
  std::filesystem::path dir;
  std::string db_url;  // empty: SQLite in `dir`
  std::unique_ptr<ServerProcess> first, second;
};

TEST_P(MultiProcess, PlayersAgreeWhicheverProcessAnswers) {
  std::vector<Player> players;
  // Enough players and requests that both processes take part; the loop goes on until they have.
  for (int i = 0; i < 12 || (!BothAnswered() && i < 200); ++i) {
    auto reg = Send("POST", "/v1/guests", "", "{}");
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->status, 201) << reg->body;
    Player p;
    json guest = json::parse(reg->body);
    p.id = guest["player_id"];
    p.secret = guest["secret"];
    auto session =
        Send("POST", "/v1/sessions", "", json{{"player_id", p.id}, {"secret", p.secret}}.dump());
    ASSERT_TRUE(session);
    ASSERT_EQ(session->status, 200) << session->body;
    p.token = json::parse(session->body)["token"];
    // Equal values for neighbours: the tie goes to whoever posted first, on either process.
    p.value = 1000 * (1 + static_cast<int64_t>(i) / 2);
    auto post =
        Send("POST", "/v1/stats", p.token, json{{"name", "Gold"}, {"value", p.value}}.dump());
    ASSERT_TRUE(post);
    ASSERT_EQ(post->status, 200) << post->body;
    players.push_back(p);
  }
  ASSERT_TRUE(BothAnswered());

  // The expected board: higher first, then the earlier post.
  std::vector<size_t> order(players.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return players[x].value > players[y].value; });
  std::vector<std::string> expected;
  for (size_t i : order) expected.push_back(players[i].id);
  int before_first = Lines(dir / "first.log"), before_second = Lines(dir / "second.log");
  for (int round = 0; round < 20 || Lines(dir / "first.log") == before_first ||
                      Lines(dir / "second.log") == before_second;
       ++round) {
    ASSERT_LT(round, 400) << "one process never answered a read";
    auto board = Send("GET", "/v1/leaderboards/Gold?start=0&count=100");
    ASSERT_TRUE(board);
    ASSERT_EQ(board->status, 200) << board->body;
    json body = json::parse(board->body);
    EXPECT_EQ(body["total"], players.size());
    std::vector<std::string> ids;
    for (const json& e : body["entries"]) ids.push_back(e["player_id"]);
    ASSERT_EQ(ids, expected) << "round " << round;
    // Every token works on every process, and a player's own place agrees with the board.
    const Player& p = players[static_cast<size_t>(round) % players.size()];
    auto mine = Send("GET", "/v1/leaderboards/Gold/around-me?count=1", p.token);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->status, 200) << mine->body;
    json own = json::parse(mine->body)["entries"][0];
    EXPECT_EQ(own["player_id"], p.id);
    EXPECT_EQ(expected[own["position"].get<size_t>()], p.id);
  }
}

TEST_P(MultiProcess, OneRateBudgetAcrossProcesses) {
  auto reg = Send("POST", "/v1/guests", "", "{}");
  ASSERT_TRUE(reg);
  json guest = json::parse(reg->body);
  auto session = Send("POST", "/v1/sessions", "",
                      json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump());
  ASSERT_TRUE(session);
  std::string token = json::parse(session->body)["token"];
  // Six posts a minute in bursts of two: two pass, whichever processes the posts reach. With a
  // budget per process up to four would.
  int passed = 0, refused = 0;
  for (int i = 0; i < 40; ++i) {
    auto post =
        Send("POST", "/v1/stats", token, json{{"name", "Gold"}, {"value", 1000 + i}}.dump());
    ASSERT_TRUE(post);
    if (post->status == 200) ++passed;
    if (post->status == 429) ++refused;
  }
  EXPECT_EQ(passed, 2);
  EXPECT_EQ(refused, 38);
  EXPECT_TRUE(BothAnswered());
}

TEST_P(MultiProcess, WithoutReusePortASecondServerCannotTakeThePort) {
  auto lone = Start(0, "lone.log", false);
  ASSERT_TRUE(lone->running()) << lone->output();
  auto intruder = Start(lone->port(), "intruder.log", false);
  EXPECT_FALSE(intruder->running());
  EXPECT_NE(intruder->Stop(), 0);
}

TEST_P(MultiProcess, RedisGoneAnswers500AndBackEmptyRebuildsFromTheStore) {
  second.reset();  // one process is enough here
  std::vector<std::string> tokens;
  for (int i = 0; i < 3; ++i) {
    auto reg = Send("POST", "/v1/guests", "", "{}");
    ASSERT_TRUE(reg);
    json guest = json::parse(reg->body);
    auto session =
        Send("POST", "/v1/sessions", "",
             json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump());
    ASSERT_TRUE(session);
    tokens.push_back(json::parse(session->body)["token"]);
  }
  auto post = [&](int i, int64_t value) {
    return Send("POST", "/v1/stats", tokens[static_cast<size_t>(i)],
                json{{"name", "Gold"}, {"value", value}}.dump());
  };
  ASSERT_EQ(post(0, 1000)->status, 200);
  int port = redis.port();
  redis.Stop();
  auto refused = post(1, 2000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 500);
  auto board = Send("GET", "/v1/leaderboards/Gold");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->status, 500);
  // Redis returns empty; the store kept the post that Redis missed, and the board comes back
  // whole from the store.
  RedisProcess again(port);
  ASSERT_TRUE(again.running());
  ASSERT_EQ(post(2, 3000)->status, 200);
  board = Send("GET", "/v1/leaderboards/Gold");
  ASSERT_TRUE(board);
  ASSERT_EQ(board->status, 200) << board->body;
  json body = json::parse(board->body);
  EXPECT_EQ(body["total"], 3);
  std::vector<int64_t> values;
  for (const json& e : body["entries"]) values.push_back(e["value"]);
  EXPECT_EQ(values, (std::vector<int64_t>{3000, 2000, 1000}));
}

TEST(MultiProcessStart, AnUnreachableRedisStopsTheStart) {
  auto dir = std::filesystem::temp_directory_path() / ("vs_noredis_" + std::to_string(getpid()));
  {
    ServerProcess server(VS_SERVER_BINARY, dir, 0, {"--redis", "redis://127.0.0.1:1"});
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.Stop(), 1);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, MultiProcess, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
