// Console lines: the words a line splits into split the same way once quoted again, and lines run
// against a real headless game leave it with a live record that the save reader takes back whole.
// The game lives across inputs (starting one per input would cost most of the run) in a scratch
// data directory, never the player's.
#include <filesystem>
#include <memory>
#include <sstream>

#include "fuzz_check.h"
#include "headless/session.h"
#include "persistence/save_system.h"
#include "platform/storage.h"

namespace {

// One line's words, quoted again and joined, split into the same words.
void CheckWords(std::string_view line) {
  const std::vector<std::string> words = Console::Tokenize(line);
  std::string joined;
  for (const std::string& w : words) {
    fuzz::Check(w.find('"') == std::string::npos, "a word holds a quote");
    joined += "\"" + w + "\" ";
  }
  fuzz::Check(Console::Tokenize(joined) == words, "quoted words split differently");
}

class Game {
 public:
  Game() { fuzz::Check(!dir_.path().empty(), "no scratch data directory"); }
  ~Game() { session_.reset(); }  // before its directory goes

  // A game that has quit (a clicked Quit button) is started again from its save.
  Session& session() {
    if (!session_ || session_->quit()) {
      std::string error;
      session_.reset();  // the one that quit still holds the directory
      session_ = Session::Create(SessionOptions{.data_dir = dir_.path(), .seed = 7}, error);
      fuzz::Check(session_ != nullptr, "the game does not start: " + error);
    }
    return *session_;
  }

 private:
  storage::TempDirectory dir_;
  std::unique_ptr<Session> session_;
};

// Long runs only repeat frames the short ones already play; an input stays quick.
std::string Bounded(std::string_view line) {
  const std::vector<std::string> words = Console::Tokenize(line);
  float seconds = 0.f;
  if (words.size() == 2 && words[0] == "run" && console_args::ParseFloat(words[1], seconds) &&
      seconds > 0.1f) {
    return "run 0.1";
  }
  return std::string(line);
}

void CheckLiveRecord(Session& session) {
  const SaveData live = SaveData::Capture(session.game().registry);
  const std::string written = live.ToText();
  std::vector<std::string> problems;
  std::optional<SaveData> back = SaveData::FromText(written, live, &problems);
  fuzz::Check(back.has_value(), "the live record is not read back");
  fuzz::Check(problems.empty(), "the live record has a damaged member: " +
                                    (problems.empty() ? std::string() : problems.front()));
  fuzz::Check(back->ToText() == written, "the live record reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  std::string_view rest = fuzz::Text(data, size);
  std::ostringstream out;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    CheckWords(line);
    game.session().console().Execute(Bounded(line), out);
    out.str({});
  }
  CheckLiveRecord(game.session());  // the record of a running game
  return 0;
}
