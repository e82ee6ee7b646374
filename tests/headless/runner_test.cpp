// The game program as a player or a script starts it: a script never touches the real save, a
// second copy on the same data directory is refused, and the end of the program (quit signals,
// a file-size limit) never loses what was played.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "test_session.h"

namespace {

using test_support::ReadText;
using test_support::TempDir;
using test_support::WriteText;

const std::filesystem::path kGame = std::filesystem::path(VS_BINARY_DIR) / "src" / "veinstrike";

// The game program running headless, fed through a pipe, its output read back.
class Program {
 public:
  // `home` becomes HOME and XDG_DATA_HOME's parent, so the default data directory is private.
  Program(const std::vector<std::string>& args, const std::filesystem::path& home,
          rlim_t file_size_limit = RLIM_INFINITY) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(in[1]);
      close(out[0]);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kGame.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Program() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const std::string& text) {
    ASSERT_EQ(write(to_, text.data(), text.size()), ssize_t(text.size()));
  }
  void CloseInput() {
    close(to_);
    to_ = -1;
  }
  // Reads output until it contains `text` (true) or 60 s pass.
  bool WaitFor(const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until || !ReadSome()) return false;
    }
    return true;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Waits for the end; the exit status as waitpid gives it.
  int Wait() {
    while (ReadSome()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return status;
  }
  const std::string& output() const { return output_; }

 private:
  bool ReadSome() {
    pollfd p{from_, POLLIN, 0};
    if (poll(&p, 1, 1000) < 0) return false;
    char buf[4096];
    ssize_t n = read(from_, buf, sizeof(buf));
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool exited_ = false;
  std::string output_;
};

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame)) GTEST_SKIP() << "no game binary at " << kGame;
  }
  std::filesystem::path DefaultSave() const {
    return home.path() / "data" / "veinstrike" / "saves" / "NoSaveFile.json";
  }
  std::optional<SaveData> Saved(const std::filesystem::path& file) const {
    return SaveData::FromText(ReadText(file), SaveData{});
  }
  TempDir home;
};

TEST_F(RunnerTest, ScriptsPlayInATemporaryDirectoryUnlessOneIsNamed) {
  const std::filesystem::path script = home.path() / "script.txt";
  WriteText(script, "give dia 5\nsave\nget dia\n");
  Program run({"--headless", "--script", script.string()}, home.path());
  EXPECT_EQ(WEXITSTATUS(run.Wait()), 0) << run.output();
  EXPECT_NE(run.output().find("dia = 5"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "data")) << "the real data directory";

  const std::filesystem::path named = home.path() / "named";
  Program run_named({"--headless", "--script", script.string(), "--data-dir", named.string()},
                    home.path());
  EXPECT_EQ(WEXITSTATUS(run_named.Wait()), 0) << run_named.output();
  ASSERT_TRUE(Saved(named / "saves" / "NoSaveFile.json"));
  EXPECT_EQ(Saved(named / "saves" / "NoSaveFile.json")->Dia, 5);
}

TEST_F(RunnerTest, ABadScriptPathIsAnError) {
  const struct {
    const char* name;
    std::filesystem::path path;
    const char* says;
  } cases[] = {
      {"a directory", home.path(), "it is a directory"},
      {"missing", home.path() / "nowhere.txt", "cannot read script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program run({"--headless", "--script", c.path.string()}, home.path());
    EXPECT_EQ(WEXITSTATUS(run.Wait()), 2);
    EXPECT_NE(run.output().find(c.says), std::string::npos) << run.output();
  }
}

TEST_F(RunnerTest, SecondCopyOnTheSameDirectoryIsRefusedAndTouchesNothing) {
  Program first({"--headless"}, home.path());
  first.Send("give dia 7\nsave\nget dia\n");
  ASSERT_TRUE(first.WaitFor("dia = 7")) << first.output();
  // A write of the first copy caught half done: the second must not remove it.
  const std::filesystem::path unfinished = DefaultSave().string() + ".tmp12345-0";
  WriteText(unfinished, "half a save");
  const std::string before = ReadText(DefaultSave());

  Program second({"--headless"}, home.path());
  second.Send("give dia 1000\nsave\nquit\n");
  EXPECT_EQ(WEXITSTATUS(second.Wait()), 1);
  EXPECT_NE(second.output().find("in use by another running copy"), std::string::npos)
      << second.output();
  EXPECT_NE(second.output().find("--data-dir"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(unfinished));
  EXPECT_EQ(ReadText(DefaultSave()), before);

  first.Send("quit\n");
  EXPECT_EQ(WEXITSTATUS(first.Wait()), 0);
  EXPECT_EQ(Saved(DefaultSave())->Dia, 7);
  // With the first copy gone, the next one starts and clears the leftover.
  Program third({"--headless"}, home.path());
  third.Send("get dia\nquit\n");
  EXPECT_EQ(WEXITSTATUS(third.Wait()), 0) << third.output();
  EXPECT_NE(third.output().find("dia = 7"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(unfinished));
}

// Ctrl-C, a closed terminal or a shutdown while waiting for a command or in the middle of a long
// run: the game stops and saves what was played.
TEST_F(RunnerTest, QuitSignalsSaveTheGame) {
  const struct {
    const char* name;
    int sig;
    const char* last;  // the command running when the signal comes
  } cases[] = {
      {"SIGINT at the prompt", SIGINT, "get dia\n"},
      {"SIGHUP at the prompt", SIGHUP, "get dia\n"},
      {"SIGTERM in a long run", SIGTERM, "get dia\nrun 100000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Program game({"--headless", "--data-dir", dir.path().string()}, home.path());
    game.Send(std::string("give dia 1000\nrun 4\n") + c.last);
    ASSERT_TRUE(game.WaitFor("dia = 1000")) << game.output();
    game.Signal(c.sig);
    int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << game.output();
    std::optional<SaveData> saved = Saved(dir.save_file());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Dia, 1000);
  }
}

// A file-size limit smaller than a save makes every write fail: the game says so and goes on,
// instead of being killed at its first save.
TEST_F(RunnerTest, AFileSizeLimitIsAFailedSaveNotACrash) {
  TempDir dir;
  Program game({"--headless", "--data-dir", dir.path().string()}, home.path(), 512);
  game.Send("give dia 3\nsave\nrun 6\nget dia\nquit\n");
  int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the last save failed too
  EXPECT_NE(game.output().find("failed: cannot save"), std::string::npos) << game.output();
  EXPECT_NE(game.output().find("dia = 3"), std::string::npos);
  EXPECT_NE(game.output().find("could not save the game"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.save_file()));
}

}  // namespace
