// One running game without a window: the built game plus the console that drives it. The
// headless runner, the tests and the windowed client all start the game through a Session.
#pragma once

#include <filesystem>
#include <functional>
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
  // The game's server, "http://host:port"; empty: the first line of server.txt in the data
  // directory, if that file exists; otherwise the game plays offline.
  std::string server_url = {};
  // Wait on the start screen for Enter (the window); otherwise the game enters by itself.
  bool start_screen = false;
  // Replaces the server's client (tests answer requests themselves); the URL is then unused.
  std::function<std::unique_ptr<HttpClient>()> make_http = {};
};

class Session {
 public:
  // Loads the content, locks the data directory and builds the game; nothing (with the reason
  // in `error`) on failure, such as another running copy of the game on the same directory.
  static std::unique_ptr<Session> Create(const SessionOptions& options, std::string& error);

  GameScene& game() { return *game_; }
  Scene& scene() { return game_->scene; }
  Console& console() { return console_; }
  // The server this game talks to; empty when it plays offline.
  const std::string& server_url() const { return server_url_; }

  // Runs console lines until the input ends, `quit`, or a quit signal. Errors go to `err` as
  // "error: line N: <why>"; returns how many lines failed.
  int RunLines(std::istream& in, std::ostream& out, std::ostream& err);
  bool quit() const;

 private:
  Session() = default;
  std::unique_ptr<GameScene> game_;
  Console console_;
  std::string server_url_;
  bool quit_ = false;
};
