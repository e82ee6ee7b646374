// One running game without a window: the built scene plus the console that drives it. The
// headless runner, the tests and the windowed client all start the game through a Session.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "scene/game_scene.h"

struct SessionOptions {
  std::filesystem::path data_dir;  // empty: the default data directory
  std::optional<uint64_t> seed;    // fixes the engine's random generator
};

class Session {
 public:
  // Loads the content and builds the scene; nothing (with the reason in `error`) on failure.
  static std::unique_ptr<Session> Create(const SessionOptions& options, std::string& error);

  GameScene& game() { return *game_; }
  Scene& scene() { return game_->scene; }
  Console& console() { return console_; }

  // Runs console lines until the input ends or `quit`. Errors go to `err` as
  // "error: line N: <why>"; returns how many lines failed.
  int RunLines(std::istream& in, std::ostream& out, std::ostream& err);
  bool quit() const { return quit_ || game_->scene.quitRequested(); }

 private:
  Session() = default;
  std::unique_ptr<GameScene> game_;
  Console console_;
  bool quit_ = false;
};
