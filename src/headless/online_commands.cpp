/*
 * Lets a script work the start screen and the server, mostly through the game's Login object. An
 * empty return from a command that sends a request means only that it was not refused at once; the
 * outcome comes while frames are played. A script therefore follows such a command with `online
 * wait`, which steps the game until OnlineBusy says nothing is left.
 */
#include "headless/online_commands.h"

#include <chrono>

#include "headless/game_commands.h"
#include "persistence/login.h"
#include "platform/quit_signal.h"

namespace headless {

namespace {

constexpr float kDefaultWait = 10.f;
constexpr float kLongestWait = 3600.f;

// Plays frames while the server has answers to give, so that a script reads their outcome next.
std::string OnlineWait(GameScene& g, Console::Args args) {
  float seconds = kDefaultWait;
  if (args.size() > 2 || args.empty() || args[0] != "wait") {
    return "usage: online wait [SECONDS]";
  }
  if (args.size() == 2 &&
      (!console_args::ParseFloat(args[1], seconds) || seconds < 0.f || seconds > kLongestWait)) {
    return "bad duration '" + args[1] + "'";
  }
  using Clock = std::chrono::steady_clock;
  // The limit counts real time on a steady clock, which a change of the system time does not move.
  // Game time advances separately, by one fixed frame a pass.
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<float>(seconds));
  // With nothing pending the loop is skipped, so even `online wait 0` succeeds; with a request in
  // flight it fails before playing a frame.
  while (OnlineBusy(g)) {
    // Tested before the deadline, so a game that is closing ends the wait without an error.
    if (g.scene.quitRequested() || quit_signal::Received()) return {};
    if (Clock::now() >= until) return "failed: still waiting for the server";
    g.Step(1.f / kFrameRate);
    // Sleeps until an answer comes rather than spinning frames; timed follow-ups need frames.
    if (g.http && g.http->Pending() > 0) g.http->WaitForAnswer(std::chrono::milliseconds(20));
  }
  g.saves->Flush();
  return {};
}

// A request the game refuses at once fails with the alert the player is shown.
std::string Refused(std::string_view alert) {
  return alert.empty() ? std::string() : std::string(Console::kFailed) + std::string(alert);
}

// The alert of a refusal comes back at once; anything the server says later is not in this result.
std::string Cloud(GameScene& g, Console::Args args) {
  if (args.size() != 1) return "usage: cloud save|load";
  if (args[0] == "save") return Refused(g.registry.login->SaveCloud());
  if (args[0] == "load") return Refused(g.registry.login->LoadCloud());
  return "unknown cloud action '" + args[0] + "'";
}

// The open question's button N (from 1, as the buttons are laid out).
std::string AnswerQuestion(GameScene& g, Console::Args args) {
  Login& login = *g.registry.login;
  long long n = 0;
  if (args.size() != 1 || !console_args::ParseInt(args[0], n)) return "usage: answer N";
  int choices = int(login.question().choices.size());
  // Tested before the range, which would otherwise read "1 to 0".
  if (choices == 0) return "failed: nothing is asked";
  if (n < 1 || n > choices)
    return "no choice " + args[0] + " (1 to " + std::to_string(choices) + ")";
  // Buttons count from 1 and Login from 0: `answer 2` passes 1. The range check came first, on the
  // long long, so the narrowing to int loses nothing.
  login.Answer(int(n - 1));
  return {};
}

std::string Transfer(GameScene& g, Console::Args args) {
  Login& login = *g.registry.login;
  if (args.size() == 1 && args[0] == "code") return Refused(login.Transfer_Code_Request());
  if (args.size() >= 2 && args[0] == "redeem") {
    // Typed as on the keypad (which takes only the code's alphabet), then its transfer button.
    while (!login.transfer_entry().empty()) login.Transfer_Erase();
    // The words are typed one after another without the spaces, so a code written in groups enters
    // the same characters as one written whole. The entry was emptied first, or they would be
    // added to what an earlier attempt left.
    for (size_t i = 1; i < args.size(); i++)
      for (char c : args[i]) login.Transfer_Type(c);
    return Refused(login.Transfer_Redeem());
  }
  return "usage: transfer code|redeem CODE";
}

}  // namespace

// http is null when the game plays offline; then only a follow-up of the login itself can keep
// this true.
bool OnlineBusy(GameScene& g) {
  return (g.http && g.http->Pending() > 0) || g.registry.login->follow_up_pending();
}

// The handlers hold g by reference, so the game must outlive the console's use of them.
void RegisterOnlineCommands(Console& console, GameScene& g) {
  console.Register("online", "online wait [SECONDS]",
                   [&g](Console::Args args, std::ostream&) { return OnlineWait(g, args); });
  console.Register("enter", "enter", [&g](Console::Args args, std::ostream&) {
    if (!args.empty()) return std::string("usage: enter");
    Login& login = *g.registry.login;
    if (!login.offers_entry()) {
      return std::string("failed: the start screen does not offer Enter");
    }
    login.Game_Enter();
    return std::string();
  });
  console.Register("cloud", "cloud save|load",
                   [&g](Console::Args args, std::ostream&) { return Cloud(g, args); });
  console.Register("answer", "answer N",
                   [&g](Console::Args args, std::ostream&) { return AnswerQuestion(g, args); });
  console.Register("transfer", "transfer code|redeem CODE",
                   [&g](Console::Args args, std::ostream&) { return Transfer(g, args); });
  console.Register("rank", "rank open", [&g](Console::Args args, std::ostream&) {
    if (args.size() != 1 || args[0] != "open") return std::string("usage: rank open");
    g.registry.login->Rank_Panel_Open();
    return std::string();
  });
}

}  // namespace headless
