// The real veinstrike-server on PostgreSQL (--db): the same game, with nothing in its data
// directory but the key.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/postgres_process.h"
#include "../support/server_process.h"

namespace {

using json = nlohmann::json;

// Each test gets a fresh database on the shared PostgreSQL process and an empty data directory.
// Both outlast a single server, which is what lets a test restart one or run two side by side.
class HttpPostgres : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database.running()) << database.error();
    std::string error;
    name = database.NewDatabase("http", error);
    ASSERT_FALSE(name.empty()) << error;
    dir = std::filesystem::temp_directory_path() / ("vs_http_pg_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    // The server ends before the directory it runs on is removed.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  void Start() {
    // A second call reuses `dir` and `name`, so the new server finds the same key and data. The
    // new process is built before the old object is dropped, so a test that restarts calls Stop
    // first.
    server = std::make_unique<test_support::ServerProcess>(
        VS_SERVER_BINARY, dir, 0,
        std::vector<std::string>{"--db", database.url(name), "--rate-ip", "0", "--rate-register",
                                 "0", "--rate-account", "0"});
    ASSERT_TRUE(server->running()) << server->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  // A negative `expected` leaves If-Match out, as reads need. 0 is sent as "0" and stands for a
  // save that has no version yet.
  httplib::Headers Auth(const std::string& token, int64_t expected = -1) {
    httplib::Headers h{{"Authorization", "Bearer " + token}};
    if (expected >= 0) h.emplace("If-Match", "\"" + std::to_string(expected) + "\"");
    return h;
  }

  test_support::PostgresProcess& database = test_support::SharedPostgres();
  std::string name;  // this test's database
  std::filesystem::path dir;
  std::unique_ptr<test_support::ServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(HttpPostgres, RegisterScoreSaveAndRestart) {
  // An ASSERT that fails inside Start returns from Start alone; this wrapper ends the test as
  // well, before `client` is used.
  ASSERT_NO_FATAL_FAILURE(Start());
  auto reg = client->Post("/v1/guests", "{}", "application/json");
  ASSERT_TRUE(reg);
  ASSERT_EQ(reg->status, 201) << reg->body;
  json guest = json::parse(reg->body);
  auto session = client->Post(
      "/v1/sessions", json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump(),
      "application/json");
  ASSERT_EQ(session->status, 200) << session->body;
  std::string token = json::parse(session->body)["token"];

  auto score = client->Post("/v1/stats", Auth(token), json{{"name", "Gold"}, {"value", 750}}.dump(),
                            "application/json");
  ASSERT_EQ(score->status, 200) << score->body;
  // The length is given because the text starts with a NUL, which would otherwise end it: NUL,
  // 0xff and the five characters of " save" make 7. It shows that saves travel as raw bytes.
  std::string bytes("\0\xff save", 7);
  auto put = client->Put("/v1/saves/mysave", Auth(token, 0), bytes, "application/octet-stream");
  ASSERT_EQ(put->status, 200) << put->body;
  // Expects version 0 again although the write above made version 1, so it must be refused.
  auto stale = client->Put("/v1/saves/mysave", Auth(token, 0), "late", "application/octet-stream");
  EXPECT_EQ(stale->status, 409) << stale->body;

  // A restarted server finds everything in the database: the account, its rank and its save.
  ASSERT_EQ(server->Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "veinstrike.db"));
  ASSERT_NO_FATAL_FAILURE(Start());
  json board = json::parse(client->Get("/v1/leaderboards/Gold")->body);
  ASSERT_EQ(board["entries"].size(), 1u) << board;
  EXPECT_EQ(board["entries"][0]["player_id"], guest["player_id"]);
  EXPECT_EQ(board["entries"][0]["value"], 750);
  // The token dates from before the restart and must still be accepted.
  auto save = client->Get("/v1/saves/mysave", Auth(token));
  ASSERT_EQ(save->status, 200) << save->body;
  EXPECT_EQ(save->body, bytes);
  // Still version 1: the refused "late" write changed neither the bytes nor the number.
  EXPECT_EQ(save->get_header_value("ETag"), "\"1\"");
}

// Two servers on one database and one key: a token from one is good on the other, and writers
// racing on one save version through both get exactly one winner.
TEST_F(HttpPostgres, TwoServersShareOneDatabase) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Uses the same `dir` as the first server, and so the same key, as well as the same database.
  test_support::ServerProcess other(
      VS_SERVER_BINARY, dir, 0,
      std::vector<std::string>{"--db", database.url(name), "--rate-ip", "0", "--rate-register", "0",
                               "--rate-account", "0"});
  ASSERT_TRUE(other.running()) << other.output();
  auto reg = client->Post("/v1/guests", "{}", "application/json");
  ASSERT_EQ(reg->status, 201);
  json guest = json::parse(reg->body);
  // The account is made on one server, the session on the other, and the token is then used on the
  // first again.
  httplib::Client second("127.0.0.1", other.port());
  auto session = second.Post(
      "/v1/sessions", json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump(),
      "application/json");
  ASSERT_EQ(session->status, 200) << session->body;
  std::string token = json::parse(session->body)["token"];
  ASSERT_EQ(client->Get("/v1/profile", Auth(token))->status, 200);

  ASSERT_EQ(
      client->Put("/v1/saves/mysave", Auth(token, 0), "v1", "application/octet-stream")->status,
      200);
  // `round` is also the save's version when the round begins. Both writers expect it, one raises
  // it to round + 1, and the next round starts from there; after five rounds the save is at
  // version 6.
  for (int64_t round = 1; round <= 5; ++round) {
    // Each thread writes only its own slot, and both are read after the joins, so no lock is
    // needed.
    int statuses[2] = {0, 0};
    std::thread writers[2];
    for (int i = 0; i < 2; ++i)
      writers[i] = std::thread([&, i] {
        // A client per thread lets the two writes overlap instead of taking turns on one.
        httplib::Client own("127.0.0.1", i == 0 ? server->port() : other.port());
        auto res = own.Put("/v1/saves/mysave", Auth(token, round), "writer" + std::to_string(i),
                           "application/octet-stream");
        // -1 marks a request that got no answer; it matches neither 200 nor 409, so the round
        // fails.
        statuses[i] = res ? res->status : -1;
      });
    for (auto& w : writers) w.join();
    // If neither writer got 200 this picks 1 and the first check fails; if both did, it picks 0
    // and the second check fails.
    int winner = statuses[0] == 200 ? 0 : 1;
    EXPECT_EQ(statuses[winner], 200) << "round " << round;
    EXPECT_EQ(statuses[1 - winner], 409) << "round " << round;
    // Read through the second server whichever one took the write, so a win on the first must be
    // visible there too.
    auto save = second.Get("/v1/saves/mysave", Auth(token));
    EXPECT_EQ(save->body, "writer" + std::to_string(winner));
    EXPECT_EQ(save->get_header_value("ETag"), "\"" + std::to_string(round + 1) + "\"");
  }
}

TEST_F(HttpPostgres, UnreachableDatabaseStopsTheServerWithAReason) {
  // Built directly and not through Start, which would fail the test because the server is not
  // running. This database name was never created.
  server = std::make_unique<test_support::ServerProcess>(
      VS_SERVER_BINARY, dir, 0, std::vector<std::string>{"--db", database.url("no_such_db")});
  EXPECT_FALSE(server->running());
  EXPECT_NE(server->Stop(), 0);
}

}  // namespace
