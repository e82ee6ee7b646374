// Test helpers: a private data directory per test and the real game scene built headless in it,
// driven by console lines as the runner drives it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "headless/session.h"
#include "persistence/save_system.h"
#include "platform/resources.h"
#include "platform/storage.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace test_support {

inline std::unique_ptr<Session> StartGame(const std::filesystem::path& data_dir,
                                          uint64_t seed = 7) {
  std::string error;
  std::unique_ptr<Session> s =
      Session::Create(SessionOptions{.data_dir = data_dir, .seed = seed}, error);
  EXPECT_TRUE(s) << error;
  return s;
}

// The shipped content, for tests that change it before building a game.
inline std::optional<Content> ShippedContent() {
  std::string error;
  std::optional<Content> content = LoadContent(resources::DefaultAssetDir(), error);
  EXPECT_TRUE(content) << error;
  return content;
}

// A game built from `content` that saves into `data_dir`; not started (its first frame starts it).
inline std::unique_ptr<GameScene> BuildGame(const Content& content,
                                            const std::filesystem::path& data_dir) {
  std::string error;
  std::unique_ptr<SaveSystem> saves = SaveSystem::Open(data_dir, error);
  EXPECT_TRUE(saves) << error;
  return BuildGameScene(content, std::move(saves), resources::DefaultAssetDir());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  return storage::ReadFile(path).value_or(std::string());
}

// Files in `dir` whose name starts with `prefix`.
inline std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                            const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Texts of the alert messages on screen, in pool order.
inline std::vector<std::string> ShownAlerts(GameScene& g) {
  std::vector<std::string> shown;
  for (GameObject* o : g.registry.polling_m->Polling_List[size_t(Objects_Type::Alert)].Objects) {
    if (o->activeInHierarchy()) shown.push_back(o->GetComponent<Alert>()->txt->text);
  }
  return shown;
}

struct RunResult {
  std::string out;
  std::string err;
  int failures = 0;
};

inline RunResult Run(Session& s, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  RunResult r;
  r.failures = s.RunLines(in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Makes every write into the save folder of `data_dir` fail while it lives, as a full or broken
// disk would: the folder is moved aside and a regular file takes its name.
class BlockedSaves {
 public:
  explicit BlockedSaves(const std::filesystem::path& data_dir)
      : saves_(data_dir / "saves"), aside_(data_dir / "saves.aside") {
    std::error_code ec;
    std::filesystem::rename(saves_, aside_, ec);
    moved_ = !ec;
    WriteText(saves_, "not a directory");
  }
  ~BlockedSaves() {
    std::error_code ec;
    std::filesystem::remove(saves_, ec);
    if (moved_) std::filesystem::rename(aside_, saves_, ec);
  }

 private:
  std::filesystem::path saves_, aside_;
  bool moved_ = false;
};

// An amount written as decimal text; the text must be a number.
inline BigNumber N(std::string_view text) { return BigNumber::Parse(text).value(); }

// The real game started in a private data directory, for tests that drive it directly.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = StartGame(dir.path());
    ASSERT_TRUE(session);
    g = &session->game();
    gm = g->registry.gamemanager;
  }

  void Frames(int n) {
    for (int i = 0; i < n; i++) g->Step(1.f / 60.f);
  }
  // How many times the effect `type` has started playing.
  int Plays(SFX_type type) const {
    auto& rec = dynamic_cast<RecordingAudio&>(g->scene.audio());
    return rec.playCount(g->registry.sfx->Clips[int(type)]);
  }

  TempDir dir;
  std::unique_ptr<Session> session;
  GameScene* g = nullptr;
  Gamemanager* gm = nullptr;
};

}  // namespace test_support
