/*
 * Turns a text line into words, looks up the first as a command and passes the rest to its
 * handler, whose returned string is the error. Numeric helpers accept an argument only if the
 * whole text parses.
 */
#include "platform/console.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/float_text.h"

void Console::Register(std::string name, std::string usage, Handler handler) {
  // Registering a name again replaces the earlier command.
  commands_[std::move(name)] = Command{std::move(usage), std::move(handler)};
}

std::vector<std::string> Console::Tokenize(std::string_view line) {
  std::vector<std::string> words;
  std::string cur;
  bool in_word = false, quoted = false;
  for (char ch : line) {
    if (quoted) {
      if (ch == '"') {
        quoted = false;
      } else {
        cur += ch;
      }
      continue;
    }
    // Quoted text is handled above, so '#' is literal there; elsewhere it ends the line even
    // inside a word.
    if (ch == '#') break;
    if (ch == '"') {
      // Setting in_word here lets "" produce an empty word.
      quoted = in_word = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (in_word) words.push_back(std::move(cur));
      cur.clear();
      in_word = false;
    } else {
      cur += ch;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(cur));
  return words;
}

std::string Console::Execute(std::string_view line, std::ostream& out) {
  std::vector<std::string> words = Tokenize(line);
  if (words.empty()) return {};
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) return "unknown command '" + words[0] + "'";
  std::string error = it->second.handler(Args(words).subspan(1), out);
  // Usage is not added when the message already contains that word or reports a failed action.
  bool about_words = error.find("usage") == std::string::npos && error.rfind(kFailed, 0) != 0;
  if (!error.empty() && about_words) {
    error += " (usage: " + it->second.usage + ")";
  }
  return error;
}

std::string Console::Help() const {
  std::ostringstream ss;
  for (const auto& [name, cmd] : commands_) ss << cmd.usage << "\n";
  return ss.str();
}

namespace console_args {

bool ParseFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = float_text::FromChars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  const char* begin = text.data();
  // from_chars does not accept a leading plus, so it is skipped here.
  if (*begin == '+') begin++;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace console_args
