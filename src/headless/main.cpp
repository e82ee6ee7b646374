// veinstrike: the game. With --headless it runs without a window, driven by console commands
// from a script or standard input; otherwise it opens the window.
//
//   veinstrike [--headless] [--script FILE] [--data-dir DIR] [--seed N]
//              [--frames N --screenshot FILE.png] [--width W --height H]
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "core/gamemanager.h"
#include "headless/session.h"
#include "persistence/save_system.h"

#ifdef VS_WITH_CLIENT
#include "app/client.h"
#include "combat/player.h"
#endif

namespace {

struct Args {
  bool headless = false;
  std::optional<std::string> script;
  SessionOptions session;
  long frames = -1;
  std::string screenshot;
  int width = 540, height = 960;
};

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
    } else if (flag == "--frames" && (v = value())) {
      if (!Number(v, a.frames) || a.frames < 0) return std::nullopt;
    } else if (flag == "--screenshot" && (v = value())) {
      a.screenshot = v;
    } else if (flag == "--width" && (v = value())) {
      if (!Number(v, a.width) || a.width < 64) return std::nullopt;
    } else if (flag == "--height" && (v = value())) {
      if (!Number(v, a.height) || a.height < 64) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return a;
}

// Runs the script (if any); returns false when it could not be opened.
bool RunScript(Session& s, const Args& a, int& failures) {
  if (!a.script) return true;
  std::ifstream in(*a.script);
  if (!in) {
    std::cerr << "veinstrike: cannot open script " << *a.script << "\n";
    return false;
  }
  failures = s.RunLines(in, std::cout, std::cerr);
  return true;
}

// The last moments of play since the previous autosave are kept when the game ends.
void SaveOnExit(Session& s) {
  s.game().gamemanager->Finish_Saves();
  if (!SaveSystem::Save(SaveData::Capture())) std::cerr << "veinstrike: could not save the game\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Args> args = Parse(argc, argv);
  if (!args) {
    std::cerr << "usage: veinstrike [--headless] [--script FILE] [--data-dir DIR] [--seed N]\n"
                 "                  [--frames N --screenshot FILE.png] [--width W --height H]\n";
    return 2;
  }
#ifndef VS_WITH_CLIENT
  args->headless = true;  // this build has no window
#else
  if (!args->headless && !ClientDisplayAvailable()) {
    std::cerr << "veinstrike: no display found. Run the game without a window with\n"
                 "  ./play --headless    (or veinstrike --headless): console commands from\n"
                 "                       standard input, e.g. run 5, stick right 1 0, get gold\n";
    return 1;
  }
#endif
  std::string error;
  std::unique_ptr<Session> session = Session::Create(args->session, error);
  if (!session) {
    std::cerr << "veinstrike: " << error << "\n";
    return 1;
  }
  int failures = 0;
  if (!RunScript(*session, *args, failures)) return 1;
  if (args->headless) {
    if (!args->script) failures = session->RunLines(std::cin, std::cout, std::cerr);
    SaveOnExit(*session);
    return args->script && failures > 0 ? 2 : 0;
  }
#ifdef VS_WITH_CLIENT
  if (session->quit()) return failures > 0 ? 2 : 0;
  GameScene& g = session->game();
  Gamemanager::background_saves = true;  // a frame never waits for the disk
  ClientOptions options;
  options.width = args->width;
  options.height = args->height;
  options.frames = args->frames;
  options.screenshot = args->screenshot;
  int rc = RunClient(g.scene, ClientBindings{g.left_stick, g.right_stick, &g.player->transform()},
                     options);
  SaveOnExit(*session);
  return rc != 0 ? rc : (failures > 0 ? 2 : 0);
#else
  return 0;
#endif
}
