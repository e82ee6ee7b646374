// The real server on data directories an operator may hand it: the key and the database must
// belong together, a damaged database must not start, and health must tell when the data cannot
// be written.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/server_process.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct Refusal {
  int exit_code = -1;  // -1: it started after all
  std::string says;    // its stderr
};

// Starts the server on `dir` and waits for it to refuse; a server that starts is stopped.
Refusal StartRefused(const fs::path& dir, std::vector<std::string> flags = {}) {
  int err[2], out[2];
  if (pipe(err) != 0 || pipe(out) != 0) return {};
  std::vector<std::string> args = {VS_SERVER_BINARY, "--data-dir", dir.string(), "--port", "0"};
  args.insert(args.end(), flags.begin(), flags.end());
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  close(out[1]);
  Refusal r;
  std::string stdout_text;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[2] = {{err[0], POLLIN, 0}, {out[0], POLLIN, 0}};
  while (std::chrono::steady_clock::now() < until) {
    if (poll(fds, 2, 100) <= 0) continue;
    char buf[512];
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t m = read(out[0], buf, sizeof buf);
      if (m > 0) stdout_text.append(buf, size_t(m));
    }
    if (stdout_text.find("listening on") != std::string::npos) {
      kill(pid, SIGTERM);
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n <= 0) break;  // it exited
      r.says.append(buf, size_t(n));
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(err[0]);
  close(out[0]);
  if (stdout_text.find("listening on") == std::string::npos && WIFEXITED(status))
    r.exit_code = WEXITSTATUS(status);
  return r;
}

class DataDir : public testing::Test {
 protected:
  void SetUp() override {
    root =
        fs::temp_directory_path() / ("vs_data_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A data directory a server ran on, with a player and a cloud save, stopped cleanly.
  fs::path Used(const std::string& name) {
    fs::path dir = root / name;
    test_support::ServerProcess server(VS_SERVER_BINARY, dir);
    EXPECT_TRUE(server.running()) << server.output();
    httplib::Client client("127.0.0.1", server.port());
    auto reg = client.Post("/v1/guests", "", "application/json");
    EXPECT_TRUE(reg && reg->status == 201);
    json guest = json::parse(reg->body);
    auto session = client.Post(
        "/v1/sessions", json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump(),
        "application/json");
    std::string token = json::parse(session->body)["token"];
    auto put = client.Put("/v1/saves/mysave",
                          {{"Authorization", "Bearer " + token}, {"If-Match", "\"0\""}}, "progress",
                          "application/octet-stream");
    EXPECT_TRUE(put && put->status == 200);
    EXPECT_EQ(server.Stop(), 0);
    return dir;
  }

  fs::path root;
};

// Where the saves table begins in a database file: a page nothing reads at start.
std::streamoff SavesPage(const fs::path& db) {
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c, "SELECT rootpage FROM sqlite_master WHERE name = 'saves'", -1, &s, nullptr);
  std::streamoff page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_finalize(s);
  sqlite3_close(c);
  return (page - 1) * 4096;
}

void Write(const fs::path& path, const std::string& bytes, std::streamoff at = -1) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) f.open(path, std::ios::out | std::ios::binary);
  if (at >= 0) f.seekp(at);
  f << bytes;
}

// Every way the key and the data can come apart stops the start, naming what to restore.
TEST_F(DataDir, AKeyAndADatabaseThatDoNotBelongTogetherDoNotStart) {
  const std::string hex(64, 'a');
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& dir);
    std::vector<const char*> says;  // the file names are added below
  };
  const Case cases[] = {
      {"another key",
       [](const fs::path& dir) { Write(dir / "server.key", std::string(64, 'b') + "\n"); },
       {"server.key is not the key of", "veinstrike.db"}},
      {"no key",
       [](const fs::path& dir) { fs::remove(dir / "server.key"); },
       {"server.key is missing", "veinstrike.db holds 1 account"}},
      {"an empty database",
       [](const fs::path& dir) { fs::resize_file(dir / "veinstrike.db", 0); },
       {"veinstrike.db is empty (0 bytes)"}},
      {"a damaged database",
       [](const fs::path& dir) {
         fs::path db = dir / "veinstrike.db";
         Write(db, std::string(4096, 'U'), SavesPage(db));
       },
       {"veinstrike.db is damaged"}},
      {"a key with more after it",
       [](const fs::path& dir) {
         Write(dir / "server.key", std::string(64, 'c') + std::string(66, '\n') + "more");
       },
       {"server.key must hold exactly 64 hex digits"}},
  };
  const fs::path used = Used("used");
  for (const Case& c : cases) {
    const fs::path dir = root / c.name;
    fs::copy(used, dir, fs::copy_options::recursive);
    c.spoil(dir);
    Refusal r = StartRefused(dir);
    EXPECT_EQ(r.exit_code, 1) << c.name << ": " << r.says;
    for (const char* words : c.says) EXPECT_NE(r.says.find(words), std::string::npos) << r.says;
    EXPECT_NE(r.says.find(dir.string()), std::string::npos) << r.says;
  }
  // The untouched copy still starts: nothing above was refused for being a copy.
  EXPECT_EQ(StartRefused(used).exit_code, -1);
}

// A data directory with no database and no key starts afresh, as does a key with no database
// (an operator may make the key first); a key given by --key-file binds just the same.
TEST_F(DataDir, NothingYetStartsAfreshAndTheKeyIsBoundFromThen) {
  EXPECT_EQ(StartRefused(root / "empty").exit_code, -1);
  fs::create_directories(root / "key only");
  Write(root / "key only" / "server.key", std::string(64, 'd') + "\n");
  EXPECT_EQ(StartRefused(root / "key only").exit_code, -1);
  Write(root / "key only" / "server.key", std::string(64, 'e') + "\n");
  EXPECT_EQ(StartRefused(root / "key only").exit_code, 1);

  const fs::path dir = Used("shared key");
  fs::rename(dir / "server.key", root / "elsewhere.key");
  const std::string elsewhere = (root / "elsewhere.key").string();
  EXPECT_EQ(StartRefused(dir, {"--key-file", elsewhere}).exit_code, -1);
  Refusal missing = StartRefused(dir);
  EXPECT_EQ(missing.exit_code, 1) << missing.says;
}

// Health reads as unavailable while the disk holding the data is nearly full.
TEST_F(DataDir, HealthIs503WhenTheDiskIsNearlyFull) {
  test_support::ServerProcess roomy(VS_SERVER_BINARY, root / "roomy");
  ASSERT_TRUE(roomy.running());
  httplib::Client ok_client("127.0.0.1", roomy.port());
  auto ok = ok_client.Get("/v1/health");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);

  // More room asked for than any disk here has.
  test_support::ServerProcess full(VS_SERVER_BINARY, root / "full", 0,
                                   {"--min-free-disk", "1000000000"});
  ASSERT_TRUE(full.running());
  httplib::Client client("127.0.0.1", full.port());
  auto res = client.Get("/v1/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  json body = json::parse(res->body);
  EXPECT_EQ(body["code"], "unavailable");
  EXPECT_NE(body["message"].get<std::string>().find("nearly full"), std::string::npos) << res->body;
}

}  // namespace
