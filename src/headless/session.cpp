/*
 * Builds a running game and feeds it console lines. Create loads the content, opens the saves,
 * builds the scene and connects the server, stopping with a reason at the first failure. It then
 * plays one frame of zero length and registers the commands, so they start on a game already under
 * way. RunLines executes lines until the input ends or quit() turns true.
 */
#include "headless/session.h"

#include <istream>
#include <ostream>

#include "headless/game_commands.h"
#include "headless/number_commands.h"
#include "headless/online_commands.h"
#include "headless/scene_commands.h"
#include "net/http_client.h"
#include "platform/quit_signal.h"
#include "platform/resources.h"
#include "platform/storage.h"

namespace {

// The server named on the command line, else the data directory's setting: the first line of
// server.txt, blanks trimmed.
std::string ServerUrl(const SessionOptions& options, const std::filesystem::path& data) {
  if (!options.server_url.empty()) return options.server_url;
  std::optional<std::string> text = storage::ReadFile(data / "server.txt");
  if (!text) return {};
  // Without a newline find gives npos, and substr then takes the whole text.
  std::string line = text->substr(0, text->find('\n'));
  // The carriage return is included so that a file with Windows line endings gives the same
  // address.
  const char* blanks = " \t\r";
  size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // A non-blank character is known to exist here. With one blank before and after "abc", first is
  // 1 and the last is 3, giving a length of 3.
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::unique_ptr<Session> Session::Create(const SessionOptions& options, std::string& error) {
  std::filesystem::path assets =
      options.asset_dir.empty() ? resources::DefaultAssetDir() : options.asset_dir;
  std::optional<Content> content = LoadContent(assets, error);
  if (!content) return nullptr;
  std::filesystem::path data =
      options.data_dir.empty() ? storage::DefaultDataDir() : options.data_dir;
  std::unique_ptr<SaveSystem> saves = SaveSystem::Open(data, error);
  if (!saves) {
    error = "cannot use the data directory: " + error +
            ". Close the other copy of the game, or give this one its own with --data-dir DIR";
    return nullptr;
  }
  std::unique_ptr<Session> s(new Session());
  s->game_ = BuildGameScene(*content, std::move(saves), assets);
  // Seeded before the first frame, so that random numbers drawn in it follow the seed too.
  if (options.seed) s->game_->Seed(*options.seed);
  if (options.make_http) {
    s->game_->http = options.make_http();
  } else {
    s->server_url_ = ServerUrl(options, data);
    std::string why;
    // No address leaves http null and the game offline. An address that cannot be used is an
    // error, not a quiet fall back to offline play.
    if (!s->server_url_.empty() && !(s->game_->http = net::MakeHttpClient(s->server_url_, &why))) {
      error = "cannot use the server '" + s->server_url_ + "': " + why;
      return nullptr;
    }
  }
  s->game_->registry.start_screen = options.start_screen;
  // The first frame starts the game: the save applied, then the sign-in or, offline (or with
  // no start screen), the first mine entered.
  s->game_->Step(0.f);
  headless::RegisterSceneCommands(s->console_, s->scene());
  headless::RegisterGameCommands(s->console_, s->game());
  headless::RegisterNumberCommands(s->console_);
  headless::RegisterOnlineCommands(s->console_, s->game());
  // A plain pointer serves the handlers: returning s moves ownership but not the Session, which
  // also owns the console holding them.
  Session* self = s.get();
  s->console_.Register("quit", "quit", [self](Console::Args args, std::ostream&) {
    if (!args.empty()) return std::string("usage: quit");
    self->quit_ = true;
    return std::string();
  });
  s->console_.Register("help", "help", [self](Console::Args args, std::ostream& out) {
    if (!args.empty()) return std::string("usage: help");
    out << self->console_.Help();
    return std::string();
  });
  return s;
}

bool Session::quit() const {
  return quit_ || game_->scene.quitRequested() || quit_signal::Received();
}

int Session::RunLines(std::istream& in, std::ostream& out, std::ostream& err) {
  int failures = 0;
  std::string line;
  // quit() is tested before reading, so no line after `quit` is taken from the input. A failed
  // line is counted and the run goes on; n restarts at 1 with each call.
  for (int n = 1; !quit() && std::getline(in, line); n++) {
    std::string error = console_.Execute(line, out);
    if (!error.empty()) {
      err << "error: line " << n << ": " << error << "\n";
      failures++;
    }
    // Flushed after each line, so a program driving the game through a pipe sees the answer before
    // it sends more.
    out.flush();
  }
  return failures;
}
