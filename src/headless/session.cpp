#include "headless/session.h"

#include <istream>
#include <ostream>

#include "headless/game_commands.h"
#include "headless/scene_commands.h"
#include "persistence/save_system.h"
#include "platform/storage.h"

std::unique_ptr<Session> Session::Create(const SessionOptions& options, std::string& error) {
  std::optional<Content> content = LoadContent(error);
  if (!content) return nullptr;
  SaveSystem::SetDataDir(options.data_dir.empty() ? storage::DefaultDataDir() : options.data_dir);
  std::unique_ptr<Session> s(new Session());
  s->game_ = BuildGameScene(*content);
  if (options.seed) s->scene().random().Seed(*options.seed);
  s->scene().Frame(0.f);  // the first frame starts the game: save applied, first mine entered
  headless::RegisterSceneCommands(s->console_, s->scene());
  headless::RegisterGameCommands(s->console_, s->game());
  Session* self = s.get();
  s->console_.Register("quit", "quit", [self](Console::Args args, std::ostream&) {
    if (!args.empty()) return std::string("usage: quit");
    self->quit_ = true;
    return std::string();
  });
  return s;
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
