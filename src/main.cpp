// veinstrike: the game. With --headless it runs without a window, driven by console commands
// from a script or standard input; otherwise it opens the window.
//
//   veinstrike [--headless] [--script FILE] [--data-dir DIR] [--seed N]
//              [--server URL] [--start-screen]
//              [--frames N --screenshot FILE.png] [--width W --height H] [--msaa N]
//              [--quality auto]
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "headless/session.h"
#include "platform/quit_signal.h"
#include "platform/storage.h"

#ifdef VS_WITH_CLIENT
#include "app/client.h"
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// A wasm module takes every standard stream for a terminal; node knows which is one.
EM_JS(int, StdinIsTerminal, (), { return require('tty').isatty(0) ? 1 : 0; });
#else
static bool StdinIsTerminal() { return ::isatty(STDIN_FILENO); }
#endif

namespace {

struct Args {
  bool headless = false;
  std::optional<std::string> script;
  SessionOptions session;
  long frames = -1;
  std::string screenshot;
  int width = 540, height = 960;
  int msaa = 4;
  bool auto_quality = false;  // with --frames: step the quality as a real-time run does
};

constexpr const char* kUsage =
    "usage: veinstrike [--headless] [--script FILE] [--data-dir DIR] [--seed N]\n"
    "                  [--server URL]   (the game's server, http://host:port; default: the\n"
    "                                    first line of DATA-DIR/server.txt, else offline)\n"
    "                  [--start-screen] (wait on the start screen for `enter`; the window\n"
    "                                    without --script always does)\n"
    "                  [--frames N --screenshot FILE.png] [--width W --height H]\n"
    "                  [--msaa N]   (the world's samples per pixel at the best quality, 0 for\n"
    "                                none; default 4. The window steps its quality down from\n"
    "                                there while frames are slow; --frames runs draw at it)\n"
    "                  [--quality auto]  (--frames runs step their quality as the window does)\n";

template <class T>
bool Number(const char* text, T& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && end != text;
}

std::optional<Args> Parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; i++) {
    std::string flag = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (flag == "--headless") {
      a.headless = true;
    } else if (flag == "--script" && (v = value())) {
      a.script = v;
    } else if (flag == "--data-dir" && (v = value())) {
      a.session.data_dir = v;
    } else if (flag == "--seed" && (v = value())) {
      uint64_t seed;
      if (!Number(v, seed)) return std::nullopt;
      a.session.seed = seed;
    } else if (flag == "--server" && (v = value())) {
      a.session.server_url = v;
    } else if (flag == "--start-screen") {
      a.session.start_screen = true;
    } else if (flag == "--frames" && (v = value())) {
      if (!Number(v, a.frames) || a.frames < 0) return std::nullopt;
    } else if (flag == "--screenshot" && (v = value())) {
      a.screenshot = v;
    } else if (flag == "--width" && (v = value())) {
      if (!Number(v, a.width) || a.width < 64) return std::nullopt;
    } else if (flag == "--height" && (v = value())) {
      if (!Number(v, a.height) || a.height < 64) return std::nullopt;
    } else if (flag == "--msaa" && (v = value())) {
      if (!Number(v, a.msaa) || a.msaa < 0 || a.msaa > 16) return std::nullopt;
    } else if (flag == "--quality" && (v = value())) {
      if (std::strcmp(v, "auto") != 0) return std::nullopt;
      a.auto_quality = true;
    } else {
      return std::nullopt;
    }
  }
  return a;
}

// The script's lines, read before the game starts so that a bad path costs nothing.
std::optional<std::string> ReadScript(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::cerr << "veinstrike: cannot read script " << path << ": it is a directory\n";
    return std::nullopt;
  }
  std::optional<std::string> text = storage::ReadFile(path);
  if (!text) std::cerr << "veinstrike: cannot read script " << path << "\n";
  return text;
}

// The last moments of play since the previous autosave are kept when the game ends.
bool SaveOnExit(Session& s) {
  std::string error;
  if (s.game().Save(&error)) return true;
  std::cerr << "veinstrike: could not save the game: " << error << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  std::optional<Args> args = Parse(argc, argv);
  if (!args) {
    std::cerr << kUsage;
    return 2;
  }
  quit_signal::Install();
#ifndef VS_WITH_CLIENT
  args->headless = true;  // this build has no window
#else
  if (!args->headless && !ClientDisplayAvailable()) {
    std::cerr << "veinstrike: no display found. Run the game without a window with\n"
                 "  ./play --headless    (or veinstrike --headless): console commands from\n"
                 "                       standard input, e.g. run 5, stick right 1 0, get gold\n";
    return 1;
  }
  // The window opens on the start screen, where the player presses 시작; a scripted window run
  // plays as its script says (--start-screen keeps the start screen for it too).
  if (!args->headless && !args->script) args->session.start_screen = true;
#endif
  std::optional<std::string> script;
  if (args->script && !(script = ReadScript(*args->script))) return 2;
  // A script plays in a directory of its own unless one is named: it must never write over the
  // player's real save.
  std::optional<storage::TempDirectory> scratch;
  if (script && args->session.data_dir.empty()) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::cerr << "veinstrike: cannot make a temporary data directory\n";
      return 1;
    }
    args->session.data_dir = scratch->path();
  }
  std::string error;
  std::unique_ptr<Session> session = Session::Create(args->session, error);
  if (!session) {
    std::cerr << "veinstrike: " << error << "\n";
    return 1;
  }
  int failures = 0;
  if (script) {
    std::istringstream lines(*script);
    failures = session->RunLines(lines, std::cout, std::cerr);
  }
  bool saved = true;
  if (args->headless) {
    if (!script) {
      if (StdinIsTerminal())
        std::cout << "Veinstrike headless: type commands (help lists them); quit or Ctrl-D ends.\n";
      failures = session->RunLines(std::cin, std::cout, std::cerr);
    }
    saved = SaveOnExit(*session);
    return script && failures > 0 ? 2 : (saved ? 0 : 1);
  }
#ifdef VS_WITH_CLIENT
  if (session->quit()) return failures > 0 ? 2 : (SaveOnExit(*session) ? 0 : 1);
  GameScene& g = session->game();
  g.saves->background = true;  // a frame never waits for the disk
  ClientOptions options;
  options.width = args->width;
  options.height = args->height;
  options.frames = args->frames;
  options.screenshot = args->screenshot;
  options.msaa = args->msaa;
  // VS_PREBUILT_ART names another file of it, or none when empty (the tests draw without it).
  const char* prebuilt = std::getenv("VS_PREBUILT_ART");
  options.prebuilt_art = prebuilt ? prebuilt : VS_PREBUILT_ART;
  options.auto_quality = args->frames <= 0 || args->auto_quality;
  int rc = RunClient(g, options);
  saved = SaveOnExit(*session);
  if (rc != 0) return rc;
  return failures > 0 ? 2 : (saved ? 0 : 1);
#else
  return 0;
#endif
}
