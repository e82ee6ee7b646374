// The console: a registry of named commands that any module can add to. The headless runner
// feeds it lines from a script or standard input; tests and bots drive the real game with it.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Console {
 public:
  using Args = std::span<const std::string>;
  // Writes its output to `out`; returns an error message, or an empty string on success. The
  // command's usage is added to an error about its words; an error that starts with kFailed
  // means the words were right but the action failed, and is shown as it is.
  static constexpr std::string_view kFailed = "failed: ";
  using Handler = std::function<std::string(Args args, std::ostream& out)>;

  void Register(std::string name, std::string usage, Handler handler);
  // Runs one line. Blank lines and comments do nothing. Returns the error, or empty.
  std::string Execute(std::string_view line, std::ostream& out);
  // Splits a line into words at white space; '#' starts a comment; "double quotes" group words.
  static std::vector<std::string> Tokenize(std::string_view line);
  std::string Help() const;

 private:
  struct Command {
    std::string usage;
    Handler handler;
  };
  std::map<std::string, Command, std::less<>> commands_;
};

// Argument parsing helpers for command handlers; each returns false on malformed text.
namespace console_args {
bool ParseFloat(std::string_view text, float& out);
bool ParseInt(std::string_view text, long long& out);
}  // namespace console_args
