#include "headless/game_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "headless/game_values.h"
#include "headless/show.h"
#include "persistence/save_system.h"
#include "platform/amount_reader.h"
#include "platform/quit_signal.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "ui/modes.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace headless {

namespace {

// An amount typed in is credited at a double's 17 significant digits (or the more digits it was
// typed with), as the game's own amounts are held: "1e15" read as written would be a one-digit
// amount, and every sum with it would keep only that one digit.
std::optional<BigNumber> GiftAmount(const std::string& text, std::string& error) {
  constexpr int kDoubleDigits = 17;
  std::string why;
  std::optional<BigNumber> amount = amount_reader::FromText(text, why);
  std::optional<BigNumber> held;
  if (amount) held = amount->ToPrecision(std::max(kDoubleDigits, amount->Precision()));
  // Padding moves the exponent down, which saturates at its limit and would change the value.
  if (held && *held != *amount) why = "too small to hold at 17 digits";
  if (!why.empty()) {
    // Only the start of an over-long text is echoed.
    error = "bad amount '" + text.substr(0, 40) + (text.size() > 40 ? "...': " : "': ") + why;
    return std::nullopt;
  }
  return held;
}

std::string Give(GameScene& g, Console::Args args) {
  if (args.size() != 2) return "usage: give gold|ruby|dia AMOUNT";
  std::string error;
  if (args[0] == "dia") {
    long long n;
    if (!console_args::ParseInt(args[1], n) || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max()) {
      return "bad dia amount '" + args[1] + "'";
    }
    // A negative gift takes dia away, down to none; the count is an int, and a gift that would
    // carry it past its range is refused, not wrapped.
    const long long total = g.registry.gamemanager->Dia + n;
    if (total < 0) return "bad dia amount '" + args[1] + "': dia would fall below 0";
    if (total > std::numeric_limits<int>::max()) {
      return "bad dia amount '" + args[1] + "': dia would pass " +
             std::to_string(std::numeric_limits<int>::max());
    }
    g.registry.gamemanager->Get_Dia(int(n));
    return {};
  }
  std::optional<BigNumber> amount = GiftAmount(args[1], error);
  if (!amount) return error;
  Gamemanager& gm = *g.registry.gamemanager;
  if (args[0] != "gold" && args[0] != "ruby") return "unknown currency '" + args[0] + "'";
  // A negative gift takes the currency away, down to none.
  if ((*amount + (args[0] == "gold" ? gm.Gold : gm.Ruby)).Sign() < 0)
    return "bad amount '" + args[1] + "': " + args[0] + " would fall below 0";
  if (args[0] == "gold") {
    gm.Get_RealGold(*amount);
  } else {
    gm.Get_Ruby(*amount);
  }
  return {};
}

std::string StickCommand(GameScene& g, Console::Args args) {
  if (args.size() != 3) return "usage: stick left|right X Y";
  VirtualJoystick* stick = args[0] == "left"    ? g.registry.player->Left_Joystick
                           : args[0] == "right" ? g.registry.player->Right_Joystick
                                                : nullptr;
  if (!stick) return "unknown stick '" + args[0] + "'";
  float x, y;
  if (!console_args::ParseFloat(args[1], x) || !console_args::ParseFloat(args[2], y)) {
    return "bad stick reading '" + args[1] + " " + args[2] + "'";
  }
  // A stick reads -1 to 1 on each axis, as a finger at its rim gives.
  if (std::abs(x) > 1.f || std::abs(y) > 1.f) {
    return "bad stick reading '" + args[1] + " " + args[2] + "': each is -1 to 1";
  }
  stick->SetValue(Vec2(x, y));
  return {};
}

}  // namespace

void RunSeconds(GameScene& g, double seconds) {
  long long frames = std::llround(seconds * kFrameRate);
  for (long long i = 0; i < frames && !g.scene.quitRequested() && !quit_signal::Received(); i++)
    g.Step(1.f / kFrameRate);
  g.saves->Flush();  // a failure reaches the player as any failed save does
}

void RegisterGameCommands(Console& console, GameScene& g) {
  console.Register("run", "run SECONDS", [&g](Console::Args args, std::ostream&) {
    float s;
    if (args.size() != 1) return std::string("usage: run SECONDS");
    if (!console_args::ParseFloat(args[0], s) || s < 0.f || s > 1e6f) {
      return std::string("bad duration '") + args[0] + "'";
    }
    RunSeconds(g, s);
    return std::string();
  });
  auto values = std::make_shared<GameValues>(g);
  console.Register(
      "get", "get NAME | get ore X Z | get names",
      [values](Console::Args args, std::ostream& out) { return values->Get(args, out); });
  console.Register("give", "give gold|ruby|dia AMOUNT",
                   [&g](Console::Args args, std::ostream&) { return Give(g, args); });
  console.Register("stick", "stick left|right X Y",
                   [&g](Console::Args args, std::ostream&) { return StickCommand(g, args); });
  console.Register("dump", "dump", [&g](Console::Args args, std::ostream& out) {
    if (!args.empty()) return std::string("usage: dump");
    // The record as saved, but for the account's secret, which nothing prints.
    SaveData record = SaveData::Capture(g.registry);
    record.My_passward.clear();
    out << record.ToText() << "\n";
    return std::string();
  });
  console.Register("save", "save", [&g](Console::Args args, std::ostream&) {
    if (!args.empty()) return std::string("usage: save");
    std::string error;
    if (!g.Save(&error)) return std::string(Console::kFailed) + "cannot save: " + error;
    return std::string();
  });
  console.Register("mode", "mode Mine|Infinite|GoldBox|Boss|Login",
                   [&g](Console::Args args, std::ostream&) {
                     if (args.size() != 1) return std::string("usage: mode NAME");
                     std::optional<GameMode> mode = GameModeFromName(args[0]);
                     if (!mode) return "unknown mode '" + args[0] + "'";
                     g.registry.gamemanager->GameMode_Change(*mode);
                     return std::string();
                   });
  console.Register("popup", "popup MODE INDEX open|close", [&g](Console::Args args, std::ostream&) {
    long long index;
    std::optional<GameMode> mode = args.size() == 3 ? GameModeFromName(args[0]) : std::nullopt;
    if (!mode || !console_args::ParseInt(args[1], index) ||
        (args[2] != "open" && args[2] != "close")) {
      return std::string("usage: popup MODE INDEX open|close");
    }
    // Checked before narrowing, so that a huge index cannot wrap onto a real popup.
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max()) {
      return "bad popup index '" + args[1] + "'";
    }
    // The game ignores such an address without a word; the console says so.
    int count = g.registry.ui_m->PopupCount(*mode);
    if (index < 0 || index >= count) {
      return "no popup " + args[1] + " in " + args[0] + " (it has " + std::to_string(count) + ")";
    }
    if (args[2] == "open") {
      g.registry.ui_m->ShowPopup(*mode, int(index));
    } else {
      g.registry.ui_m->ClosePopup(*mode, int(index));
    }
    return std::string();
  });
  console.Register("alert", "alert TEXT", [&g](Console::Args args, std::ostream&) {
    if (args.empty()) return std::string("usage: alert TEXT");
    std::string text = args[0];
    for (size_t i = 1; i < args.size(); i++) text += " " + args[i];
    g.registry.ui_m->Alert(text);
    return std::string();
  });
  console.Register("back", "back", [&g](Console::Args args, std::ostream&) {
    if (!args.empty()) return std::string("usage: back");
    g.scene.input().backPressed = true;
    g.Step(1.f / kFrameRate);
    return std::string();
  });
  console.Register("ore_balance", "ore_balance KINDS", [](Console::Args args, std::ostream& out) {
    long long kinds;
    if (args.size() != 1 || !console_args::ParseInt(args[0], kinds) || kinds < 1 || kinds > 1000) {
      return std::string("usage: ore_balance KINDS");
    }
    std::vector<BigNumber> health, gold;
    Mine_manager::Balance_reload(int(kinds), health, gold);
    for (size_t i = 0; i < health.size(); i++) {
      out << "{\"health\": \"" << Exact(health[i]) << "\", \"gold\": \"" << Exact(gold[i])
          << "\"}\n";
    }
    return std::string();
  });
}

}  // namespace headless
