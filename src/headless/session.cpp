#include "headless/session.h"

#include <istream>
#include <ostream>

#include "headless/game_commands.h"
#include "headless/number_commands.h"
#include "headless/scene_commands.h"
#include "platform/quit_signal.h"
#include "platform/resources.h"
#include "platform/storage.h"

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
  if (options.seed) s->game_->Seed(*options.seed);
  s->game_->Step(0.f);  // the first frame starts the game: save applied, first mine entered
  headless::RegisterSceneCommands(s->console_, s->scene());
  headless::RegisterGameCommands(s->console_, s->game());
  headless::RegisterNumberCommands(s->console_);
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
  for (int n = 1; !quit() && std::getline(in, line); n++) {
    std::string error = console_.Execute(line, out);
    if (!error.empty()) {
      err << "error: line " << n << ": " << error << "\n";
      failures++;
    }
    out.flush();
  }
  return failures;
}
