// One running game without a window: the built game plus the console that drives it. The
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
  std::filesystem::path data_dir;        // empty: the default data directory
  std::optional<uint64_t> seed;          // fixes the engine's random generator
  std::filesystem::path asset_dir = {};  // empty: the default assets
};

class Session {
 public:
  // Loads the content, locks the data directory and builds the game; nothing (with the reason
  // in `error`) on failure, such as another running copy of the game on the same directory.
  static std::unique_ptr<Session> Create(const SessionOptions& options, std::string& error);

  GameScene& game() { return *game_; }
  Scene& scene() { return game_->scene; }
  Console& console() { return console_; }

  // Runs console lines until the input ends, `quit`, or a quit signal. Errors go to `err` as
  // "error: line N: <why>"; returns how many lines failed.
  int RunLines(std::istream& in, std::ostream& out, std::ostream& err);
  bool quit() const;

 private:
  Session() = default;
  std::unique_ptr<GameScene> game_;
  Console console_;
  bool quit_ = false;
};
