// The console that drives the headless game: every command's errors name the line and the run
// goes on, values print in one format, `dump` is the save record, random input never breaks it,
// and the example script does what it says.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <typeinfo>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "headless/describe.h"
#include "test_session.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace {

using test_support::ReadText;
using test_support::StartGame;
using test_support::TempDir;

// gtest builds a new fixture for each test, so no gold, mode or save file passes from one test to
// the next. Within a test the session lives on between Run calls, and several tests below rely on
// that: a gift made in one script is still there in the next.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = StartGame(dir.path());
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use session without
    // checking it again.
    ASSERT_TRUE(session);
  }
  // Declared before session on purpose to keep this order: members are destroyed in reverse, so
  // the session goes first and the directory it was started on outlives it.
  TempDir dir;
  std::unique_ptr<Session> session;
};

// Splits text at line feeds, which are dropped. Blank lines inside the text are kept as empty
// strings, but a final line feed adds no entry: "a\n\nb\n" gives "a", "" and "b". Tests can
// therefore compare the number of lines with the number of errors or answers.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// All the cases run as one script on one session. Three counts must agree on n: the failures
// returned, the error lines written and the dia credited by the good lines in between. A new case
// needs only its row, as long as its line leaves dia alone and fails with a single line of error.
TEST_F(ConsoleTest, EveryCommandReportsItsErrorsAndTheRunGoesOn) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"nosuch 1 2", "unknown command 'nosuch'"},
      {"run", "usage: run SECONDS"},
      {"run 1 2", "usage: run SECONDS"},
      {"run abc", "bad duration 'abc' (usage: run SECONDS)"},
      {"run -1", "bad duration '-1' (usage: run SECONDS)"},
      {"run nan", "bad duration 'nan' (usage: run SECONDS)"},
      {"run 1e7", "bad duration '1e7' (usage: run SECONDS)"},
      {"click", "usage: click PATH"},
      {"click No/Such", "no object at 'No/Such' (usage: click PATH)"},
      {"click UI/Mine", "'UI/Mine' is not a button (usage: click PATH)"},
      {"click UI/ExitPanel/Frame/Quit",
       "'UI/ExitPanel/Frame/Quit' is not active (usage: click PATH)"},
      {"press", "usage: press PATH"},
      {"press No/Such", "no object at 'No/Such' (usage: press PATH)"},
      {"release UI", "'UI' is not a button (usage: release PATH)"},
      {"tree UI Managers", "usage: tree [PATH]"},
      {"tree Nowhere", "no object at 'Nowhere' (usage: tree [PATH])"},
      {"text", "usage: text PATH"},
      {"text UI/Mine", "'UI/Mine' has no text (usage: text PATH)"},
      {"text Nowhere", "no object at 'Nowhere' (usage: text PATH)"},
      {"active", "usage: active PATH"},
      {"active Nowhere", "no object at 'Nowhere' (usage: active PATH)"},
      {"give", "usage: give gold|ruby|dia AMOUNT"},
      {"give gold", "usage: give gold|ruby|dia AMOUNT"},
      {"give gold abc",
       "bad amount 'abc': not a decimal amount with a 32-bit exponent (such as "
       "1.5e30) (usage: give gold|ruby|dia AMOUNT)"},
      {"give ruby 1.2.3",
       "bad amount '1.2.3': not a decimal amount with a 32-bit exponent (such "
       "as 1.5e30) (usage: give gold|ruby|dia AMOUNT)"},
      {"give dia 1.5", "bad dia amount '1.5' (usage: give gold|ruby|dia AMOUNT)"},
      {"give dia 3000000000", "bad dia amount '3000000000' (usage: give gold|ruby|dia AMOUNT)"},
      {"give coins 5", "unknown currency 'coins' (usage: give gold|ruby|dia AMOUNT)"},
      {"get", "usage: get NAME | get ore X Z | get names"},
      {"get gold ruby", "usage: get NAME | get ore X Z | get names"},
      {"get wealth",
       "unknown value 'wealth'; get names lists them (usage: get NAME | get ore X Z | get names)"},
      {"get upgrade.3",
       "unknown value 'upgrade.3'; get names lists them (usage: get NAME | get ore X Z | get "
       "names)"},
      {"get ore 1", "usage: get NAME | get ore X Z | get names"},
      {"get ore a 2", "bad position 'a 2' (usage: get NAME | get ore X Z | get names)"},
      {"stick left 0", "usage: stick left|right X Y"},
      {"stick middle 0 0", "unknown stick 'middle' (usage: stick left|right X Y)"},
      {"stick left a 0", "bad stick reading 'a 0' (usage: stick left|right X Y)"},
      {"stick right 0 inf", "bad stick reading '0 inf' (usage: stick left|right X Y)"},
      {"stick left 5 5", "bad stick reading '5 5': each is -1 to 1 (usage: stick left|right X Y)"},
      {"stick right 0 -1.01",
       "bad stick reading '0 -1.01': each is -1 to 1 (usage: stick left|right X Y)"},
      {"dump all", "usage: dump"},
      {"save now", "usage: save"},
      {"mode", "usage: mode NAME"},
      {"mode Space", "unknown mode 'Space' (usage: mode Mine|Infinite|GoldBox|Boss|Login)"},
      {"mode mine", "unknown mode 'mine' (usage: mode Mine|Infinite|GoldBox|Boss|Login)"},
      {"popup Mine 1", "usage: popup MODE INDEX open|close"},
      {"popup Mine x open", "usage: popup MODE INDEX open|close"},
      {"popup Mine 1 toggle", "usage: popup MODE INDEX open|close"},
      {"popup Nowhere 1 open", "usage: popup MODE INDEX open|close"},
      {"popup Mine 4294967297 open",
       "bad popup index '4294967297' (usage: popup MODE INDEX open|close)"},
      {"popup Mine 999 open",
       "no popup 999 in Mine (it has 11) (usage: popup MODE INDEX open|close)"},
      {"popup Boss -1 close",
       "no popup -1 in Boss (it has 2) (usage: popup MODE INDEX open|close)"},
      {"popup Login 0 open", "no popup 0 in Login (it has 0) (usage: popup MODE INDEX open|close)"},
      {"alert", "usage: alert TEXT"},
      {"back now", "usage: back"},
      {"quit now", "usage: quit"},
      {"ore_balance", "usage: ore_balance KINDS"},
      {"ore_balance 0", "usage: ore_balance KINDS"},
      {"inspect", "usage: inspect PATH"},
      {"inspect Nowhere", "no object at 'Nowhere' (usage: inspect PATH)"},
      {"locate", "usage: locate PATH"},
      {"locate UI/Nowhere", "no object at 'UI/Nowhere' (usage: locate PATH)"},
      {"screen 1280", "usage: screen WIDTH HEIGHT"},
      {"screen 1280 wide",
       "screen: WIDTH and HEIGHT must be whole numbers of pixels, 64 to 16384 (usage: screen "
       "WIDTH HEIGHT)"},
      {"screen 63 720",
       "screen: WIDTH and HEIGHT must be whole numbers of pixels, 64 to 16384 (usage: screen "
       "WIDTH HEIGHT)"},
      {"display", "usage: display AMOUNT"},
      {"display 1e",
       "bad amount '1e': not a decimal amount with a 32-bit exponent (such as 1.5e30) (usage: "
       "display AMOUNT)"},
      {"encode 1 2", "usage: encode AMOUNT"},
      {"decode 1.5", "bad score '1.5' (usage: decode SCORE)"},
      {"decode 3000000000", "bad score '3000000000' (usage: decode SCORE)"},
      {"time", "usage: time SECONDS"},
      {"time soon", "bad duration 'soon' (usage: time SECONDS)"},
      {"time -5", "bad duration '-5' (usage: time SECONDS)"},
      {"time 3e9", "bad duration '3e9' (usage: time SECONDS)"},
      {"transfer redeem BAD", "failed: 코드는 12자리입니다. 다시 확인해 주세요"},
      {"transfer code", "failed: 오프라인: 계정을 이전할 수 없습니다"},
      {"cloud save", "failed: 오프라인: 클라우드를 사용할 수 없습니다"},
      {"cloud load", "failed: 오프라인: 클라우드를 사용할 수 없습니다"},
      {"help me", "usage: help"},
  };
  // Each bad line is followed by a good one that must still run.
  std::string script = "# a comment line\n\n";
  for (const auto& c : cases) script += std::string(c.line) + "\ngive dia 1\n";
  test_support::RunResult r = test_support::Run(*session, script);

  const int n = int(std::size(cases));
  EXPECT_EQ(r.failures, n);
  // Dia starts at 0 and each good line adds 1, so a total of n shows both that no good line was
  // skipped and that no refused gift, such as "give dia 3000000000", credited anything.
  EXPECT_EQ(session->game().registry.gamemanager->Dia, n);
  // "quit now" is among the cases: a quit with an argument must be refused, not obeyed.
  EXPECT_FALSE(session->quit());
  std::vector<std::string> errors = Lines(r.err);
  // Fatal, because the loop below indexes errors by case and would read past the end if a line
  // were missing.
  ASSERT_EQ(errors.size(), size_t(n));
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(errors[size_t(i)], "error: line " + std::to_string(3 + 2 * i) + ": " + cases[i].why);
  }
}

// A save that cannot be written is an ordinary command failure: it is counted once, names its
// line, and the "get dia" after it still answers.
TEST_F(ConsoleTest, SaveReportsAFailedWriteWithItsReason) {
  test_support::BlockedSaves blocked(dir.path());
  test_support::RunResult r = test_support::Run(*session, "save\nget dia\n");
  EXPECT_EQ(r.failures, 1);
  // The text after the last colon is the system's own wording for the ENOTDIR error, so the test
  // pins that the cause reaches the user along with the path that could not be created.
  EXPECT_EQ(r.err, "error: line 1: failed: cannot save: cannot create " + dir.saves().string() +
                       ": Not a directory\n");
  EXPECT_EQ(r.out, "dia = 0\n");
}

// The rows share one session and build on each other, so their order matters. 1234 is held as the
// 17 digits 12340000000000000 times 10^-13. Once 1e30 is added the last digit held is worth 10^14,
// so the 1234 vanishes from all_gold. 2.5 ruby less 0.5 leaves 2 in all_ruby too, so a negative
// gift lowers that total as well.
TEST_F(ConsoleTest, GetPrintsNameDigitsExponentAndDisplay) {
  const struct {
    const char* setup;
    const char* line;
    const char* out;
  } cases[] = {
      {"", "get gold", "gold = 0e0 (0)"},
      // Typed amounts are held at 17 digits, as a double is.
      {"give gold 1234", "get gold", "gold = 12340000000000000e-13 (1.23k)"},
      {"", "get accum_gold", "accum_gold = 12340000000000000e-13 (1.23k)"},
      {"give gold 1e30", "get all_gold", "all_gold = 10000000000000000e14 (1e+30)"},
      {"give ruby 2.5", "get ruby", "ruby = 25000000000000000e-16 (2)"},
      {"give ruby -0.5", "get all_ruby", "all_ruby = 20000000000000000e-16 (2)"},
      {"give dia 5\ngive dia -3", "get dia", "dia = 2"},
      {"mode Boss", "get mode", "mode = Boss"},
      {"mode Mine", "get is_gaming", "is_gaming = true"},
      {"", "get upgrade.2", "upgrade.2 = 0"},
      {"", "get weapon.0", "weapon.0 = 1"},
      {"", "get inforce.5", "inforce.5 = 0"},
      {"", "get ore.0", "ore.0 = 0"},
      {"", "get selected_weapon", "selected_weapon = 0"},
  };
  for (const auto& c : cases) {
    // An empty setup only puts a blank line first, which neither fails nor prints. The output is
    // compared whole, so the setup commands, give and mode, must print nothing themselves.
    test_support::RunResult r =
        test_support::Run(*session, std::string(c.setup) + "\n" + c.line + "\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.line;
  }
}

// encode packs an amount into one integer: its first five digits, plus 100000 for each digit
// dropped. 123456789 drops four digits and gives 4 * 100000 + 12345 = 412345; 99999 drops none and
// stays as it is. decode reverses this as 12345e4, so the dropped 6789 does not come back.
TEST_F(ConsoleTest, NumberRulesAreCommandsOfTheirOwn) {
  // The shown forms cut digits off and do not round: 123456 is 123.45k, 99999 is 99.99k, and 599.7
  // seconds is 9 : 59 and not 10 : 00. A time of zero shows as an empty text.
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"display 123456", "display 123456e0 = 123.45k (floating: 12DO5k)"},
      {"display 0.125", "display 125e-3 = 0.125 (floating: AL25)"},
      {"display 1e30", "display 1e30 = 1e+30 (floating: 1e+30)"},
      {"encode 99999", "encode 99999e0 = 99999"},
      {"encode 100000", "encode 100000e0 = 110000"},
      {"encode 123456789", "encode 123456789e0 = 412345"},
      {"decode 412345", "decode 412345 = 12345e4 (123.45M)"},
      {"decode 99999", "decode 99999 = 99999e0 (99.99k)"},
      {"time 599.7", "time 599.7 = \"9 : 59\""},
      {"time 65", "time 65 = \"1 : 05\""},
      {"time 0", "time 0 = \"\""},
  };
  for (const auto& c : cases) {
    test_support::RunResult r = test_support::Run(*session, std::string(c.line) + "\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.line;
  }
}

// QA reads what the player sees: the ore under a point, gauges, price colours, floating numbers,
// the aim, the camera and the sounds of the last moments.
TEST_F(ConsoleTest, GetShowsWhatThePlayerSees) {
  GameScene& g = session->game();
  // Runs one or more lines as a script and returns what they printed. A failed line is reported
  // but does not end the test. Sticks, gold and sounds carry over from call to call, so the calls
  // below cannot be reordered freely.
  auto get = [&](const std::string& line) {
    test_support::RunResult r = test_support::Run(*session, line + "\n");
    EXPECT_EQ(r.failures, 0) << r.err;
    return r.out;
  };
  // Taken and used before the first run command, while no game time passes between looking the ore
  // up and asking the console about it.
  Ore* ore = g.registry.mine_m->Spawned_Grid[1]->Ores[0];
  Vec3 at = ore->transform().position();
  // to_string writes six decimals, so the typed point can differ from the ore's position by up to
  // half a millionth.
  std::string where = std::to_string(at.x) + " " + std::to_string(at.z);
  // The " (" after the number makes the match exact: without it, kind 1 would also be found in
  // "kind 12".
  EXPECT_NE(get("get ore " + where).find("kind " + std::to_string(ore->Ore_num) + " ("),
            std::string::npos);
  // The place where the player stands holds no ore, which gives the empty answer. The console
  // echoes the position, so the expected text is built with the same to_string calls as the
  // command.
  Vec3 p = g.registry.player->transform().position();
  EXPECT_EQ(get("get ore " + std::to_string(p.x) + " " + std::to_string(p.z)),
            "ore " + std::to_string(p.x) + " " + std::to_string(p.z) + " = none\n");

  get("give gold 100\nrun 0.05");
  std::string fills = get("get fills");
  // rfind with position 0 can match only at the very start, so comparing it with 0 is a test for a
  // prefix. find would also accept the words further on.
  EXPECT_EQ(fills.rfind("fills = 3\n", 0), 0u) << fills;
  EXPECT_NE(fills.find("Upgrade0/Fill 0.500"), std::string::npos) << fills;  // 100 of 200
  // The buttons of the mine's screen, and none of a closed popup's.
  std::string buttons = get("get buttons");
  // The line feeds on both sides make this match a whole line, so a longer path that merely begins
  // or ends the same way does not count.
  EXPECT_NE(buttons.find("\n  UI/Mine/Hud/Upgrades/Upgrade0\n"), std::string::npos) << buttons;
  EXPECT_NE(buttons.find("\n  UI/Mine/Hud/Menu/Settings\n"), std::string::npos) << buttons;
  EXPECT_EQ(buttons.find("Popup"), std::string::npos) << buttons;
  std::string prices = get("get prices");
  // The price of 200 shown here is what the 100 gold given above is measured against, hence the
  // gauge at 0.500.
  EXPECT_NE(prices.find("Upgrade0/Price \"<sprite=0>200\" rgba"), std::string::npos) << prices;

  get("get sounds");  // forget the music of the start
  get("stick right 1 0");
  get("run 2");
  // Reading the sounds also empties the list. The earlier call, whose result is dropped, clears
  // what came before, so this one holds only the two seconds with the right stick held.
  std::string sounds = get("get sounds");
  EXPECT_NE(sounds.find("Gun volume"), std::string::npos) << sounds;
  // The facing follows the stick reading as an angle from straight up: (1, 0) is 90 degrees and
  // (0, -1) is half a turn. Half a turn could be written as 180 or -180; the text is compared
  // exactly, so the sign printed is part of what the next checks fix.
  EXPECT_EQ(get("get sounds"), "sounds = 0\n");       // only what is new since the last call
  EXPECT_EQ(get("get facing"), "facing = 90.000\n");  // the stick held to the right
  EXPECT_EQ(get("stick right 0 -1\nrun 0.1\nget facing"), "facing = -180.000\n");
  EXPECT_EQ(get("get spread"), "spread = 15.000\n");
  // Only the start of the answer is pinned; the numbers that follow it are left open.
  EXPECT_EQ(get("get camera").rfind("camera = rig ", 0), 0u);

  // The floating numbers of the shots that hit.
  get("stick right 1 0\nrun 0.5");
  std::string floating = get("get floating");
  // The prefix test turned round: the answer must not start with a count of zero. The next check
  // then asks for at least one damage number among those listed.
  EXPECT_NE(floating.rfind("floating = 0\n", 0), 0u) << floating;
  EXPECT_NE(floating.find("damage \""), std::string::npos) << floating;
}

// inspect prints a line for the object with its path, state, tag and layer, then its components
// indented by two spaces. The searched texts include those spaces and line feeds, so a word found
// elsewhere in the output does not pass. The short run comes before the inspection so that the
// label can take up the new gold: 1234 is shown as 1.23k.
TEST_F(ConsoleTest, InspectShowsAnObjectsComponentsAndState) {
  test_support::RunResult r =
      test_support::Run(*session, "give gold 1234\nrun 0.1\ninspect UI/Mine/Hud/Top/Gold\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  EXPECT_NE(r.out.find("UI/Mine/Hud/Top/Gold active layer 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  RectTransform: anchors"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  TextLabel: text \"1.23k\" color rgba(1.000, 1.000, 1.000, 1.000)"),
            std::string::npos)
      << r.out;
  Ore* ore = session->game().registry.mine_m->Spawned_Grid[1]->Ores[0];
  // The path is taken from the object itself, so the test does not depend on how spawned ores are
  // named or where they are placed in the tree.
  r = test_support::Run(*session, "inspect " + ore->gameObject()->Path() + "\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  EXPECT_NE(r.out.find(" tag Ore layer "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Collider: box bounds "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Ore: kind " + std::to_string(ore->Ore_num) + " health "),
            std::string::npos)
      << r.out;
}

// inspect names each component's class as the C++ library's demangler does, for every class the
// game's scene holds, and leaves a form it does not read (templates, local classes) as it is.
TEST_F(ConsoleTest, ClassNamesAreTheDemanglersForEveryComponentInTheScene) {
  // __cxa_demangle returns a buffer from malloc that the caller owns, so it is released with
  // std::free and not delete. On failure the status is not 0 and the mangled name is returned
  // unchanged, the same fallback that ClassName is expected to have.
  auto demangled = [](const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
  };
  // Many objects share their component classes; the set lets each class be compared just once.
  std::set<std::string> seen;
  for (const auto& o : session->scene().objects()) {
    for (const auto& c : o->components()) {
      // Applied to a dereferenced object of a polymorphic class, typeid gives the class the object
      // really has and not the declared type of the pointer.
      const char* mangled = typeid(*c).name();
      if (seen.insert(mangled).second) {
        EXPECT_EQ(headless::ClassName(mangled), demangled(mangled)) << mangled;
      }
    }
  }
  // Keeps the loop from passing on an empty scene or one holding only a few classes.
  EXPECT_GT(seen.size(), 50u);
  EXPECT_TRUE(seen.count(typeid(Ore).name()));
  // In these names a number gives the length of the identifier after it, and N...E encloses a
  // nested name: N3abc3defE is "abc" then "def", so abc::def. The 12 characters _GLOBAL__N_1 stand
  // for the anonymous namespace. In "N3abc9toolong" nine characters are promised but only seven
  // follow, so the text comes back untouched.
  const struct {
    const char* mangled;
    const char* name;
  } kCases[] = {
      {"9TextLabel", "TextLabel"},
      {"N11scene_build12_GLOBAL__N_17StartupE", "scene_build::(anonymous namespace)::Startup"},
      {"N3abc3defE", "abc::def"},
      {"N3abc3defIiEE", "N3abc3defIiEE"},  // a template: as it is
      {"Z4mainE5Local", "Z4mainE5Local"},  // a class inside a function
      {"N3abc9toolong", "N3abc9toolong"},  // cut short
      {"N3abcE", "abc"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(headless::ClassName(c.mangled), c.name) << c.mangled;
}

// Typed amounts pass the same bounds as saved ones, so that whatever the console credits the save
// can hold and read back; the error names the bound and echoes only the start of a long text.
// Fractions of the canvas from its top-left corner, as a tool clicking the window needs them:
// the start button (880 x 620 panel at 0.34 of the height, the button 560 x 200 just below its
// centre) on the 1080 x 1920 canvas.
TEST_F(ConsoleTest, LocateGivesAWidgetsPlaceOnTheScreen) {
  test_support::RunResult r = test_support::Run(*session, "locate UI/Login/Enter/Start\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  // The order is left, top, width, height. A button 560 wide, centred on 1080, starts at (1080 -
  // 560) / 2 = 260, and 260 / 1080 = 0.2407; the width is 560 / 1080 = 0.5185 and the height 200 /
  // 1920 = 0.1042.
  EXPECT_EQ(r.out, "0.2407 0.6131 0.5185 0.1042\n");
}

// Laid out for a landscape window, the same button sits in the 3413-unit-wide canvas's middle:
// its fractions follow the window's shape.
TEST_F(ConsoleTest, ScreenLaysTheInterfaceOutForAWindowOfThatShape) {
  // A short run follows each screen command before the place is asked for. Going back to 1080 x
  // 1920 must give the first answer again, so nothing of the landscape layout may stay behind.
  test_support::RunResult r =
      test_support::Run(*session,
                        "screen 1280 720\nrun 0.05\nlocate UI/Login/Enter/Start\nscreen 1080 1920\n"
                        "run 0.05\nlocate UI/Login/Enter/Start\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  // The canvas keeps its height of 1920, so at 1280 x 720 it is 1920 * 1280 / 720 = 3413.3 wide.
  // The button then starts at (3413.3 - 560) / 2 / 3413.3 = 0.4180 and takes 560 / 3413.3 = 0.1641
  // of the width, while both vertical fractions stay the same.
  EXPECT_EQ(r.out, "0.4180 0.6131 0.1641 0.1042\n0.2407 0.6131 0.5185 0.1042\n");
}

// The rows run in order on one session, and the accepted ones prepare the refused ones: dia is
// filled to 2147483647 so that one more is too many, then emptied so that one less is too few.
// Gold of 5 refuses -5.5 outright instead of stopping at 0, and then accepts -5.
TEST_F(ConsoleTest, GiveRefusesAmountsBeyondTheBounds) {
  const std::string usage = " (usage: give gold|ruby|dia AMOUNT)";
  // Zeros count as digits here: one before the point, 1999 after it and the final 1 make 2001, one
  // more than allowed. The error repeats only the first 40 characters of such a text, followed by
  // three dots.
  const std::string long_zero = "0." + std::string(1999, '0') + "1";  // 2001 digits
  const struct {
    std::string line;
    std::string why;
  } cases[] = {
      {"give gold 1e99999999999",
       "bad amount '1e99999999999': not a decimal amount with a 32-bit exponent (such as 1.5e30)"},
      {"give gold 1" + std::string(2000, '0'), "bad amount '1" + std::string(39, '0') +
                                                   "...': amount has too many digits (2001, max "
                                                   "2000)"},
      {"give ruby " + long_zero, "bad amount '" + long_zero.substr(0, 40) +
                                     "...': amount has too many digits (2001, max 2000)"},
      {"give gold 0e-2000",
       "bad amount '0e-2000': amount is held at too many digits (precision 2001, max 2000)"},
      {"give gold 1e-2147483648", "bad amount '1e-2147483648': too small to hold at 17 digits"},
      {"give dia 2147483647", ""},
      {"give dia 1", "bad dia amount '1': dia would pass 2147483647"},
      // A negative gift takes away, down to none.
      {"give dia -2147483647", ""},
      {"give dia -1", "bad dia amount '-1': dia would fall below 0"},
      {"give gold -5", "bad amount '-5': gold would fall below 0"},
      {"give gold 5", ""},
      {"give gold -5.5", "bad amount '-5.5': gold would fall below 0"},
      {"give gold -5", ""},
      {"give ruby -1e-30", "bad amount '-1e-30': ruby would fall below 0"},
  };
  for (const auto& c : cases) {
    test_support::RunResult r = test_support::Run(*session, c.line + "\n");
    // An empty reason marks a gift that must be accepted, so nothing at all may be written as an
    // error. Each row is a script of its own, which is why the line is 1 throughout.
    EXPECT_EQ(r.err, c.why.empty() ? "" : "error: line 1: " + c.why + usage + "\n")
        << c.line.substr(0, 40);
  }
  test_support::RunResult r = test_support::Run(*session, "get gold\nget ruby\nget dia\n");
  // Gold was given and taken back, so its zero keeps the exponent of 5 held at 17 digits, e-16.
  // Every gift of ruby was refused, and its untouched 0e0 shows that a refusal leaves the amount
  // exactly as it was.
  EXPECT_EQ(r.out, "gold = 0e-16 (0)\nruby = 0e0 (0)\ndia = 0\n");
}

// An amount typed with one digit ("1e15") must not hold the gold at one digit: every later sum
// and price would keep only that digit.
TEST_F(ConsoleTest, GivenAmountsKeepLaterSumsExact) {
  // 1e15 + 1 needs 16 digits and fits in the 17 held, so taking 1e15 away again leaves exactly 1.
  // Held at one digit, the sum would have stayed 1e15 and the remainder would be 0.
  test_support::RunResult r = test_support::Run(
      *session, "give gold 1e15\ngive gold 1\nget gold\ngive gold -1e15\nget gold\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, "gold = 10000000000000010e-1 (1P)\ngold = 10000000000000000e-16 (1)\n");
  // The bounds are the save's, so a far exponent that the console takes is saved and read back.
  r = test_support::Run(*session, "give ruby 5e100001\nsave\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  std::vector<std::string> problems;
  std::optional<SaveData> d = SaveData::FromText(ReadText(dir.save_file()), SaveData{}, &problems);
  ASSERT_TRUE(d);
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The expected value is built from text because 5e100001 is far beyond the largest double, about
  // 1.8e308.
  EXPECT_EQ(d->Ruby, test_support::N("5e100001"));
}

// dump and save follow each other with no run between them, so they describe the same moment, and
// so does the capture made here afterwards. All three texts must be equal; dump only adds the line
// feed that ends its output.
TEST_F(ConsoleTest, DumpIsTheSaveRecord) {
  test_support::RunResult r = test_support::Run(
      *session, "give gold 98765\ngive dia 4\npopup Mine 2 open\nrun 0.5\ndump\nsave\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  EXPECT_EQ(r.out, SaveData::Capture(session->game().registry).ToText() + "\n");
  EXPECT_EQ(ReadText(dir.save_file()) + "\n", r.out);
  std::vector<std::string> problems;
  // The record must also read back without complaint, with the gold and dia given above.
  std::optional<SaveData> d = SaveData::FromText(r.out, SaveData{}, &problems);
  ASSERT_TRUE(d);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(d->Gold, 98765);
  EXPECT_EQ(d->Dia, 4);
}

// Feeds 3000 generated lines to one session, then checks that nothing made it quit, that each
// failure counted has its own error line, and that the game still runs and its record can be read.
TEST_F(ConsoleTest, RandomInputNeverBreaksTheGame) {
  Scene& scene = session->scene();
  std::vector<std::string> buttons;
  for (const auto& o : scene.objects()) {
    // Quitting would end the run early; everything else is fair game.
    if (o->GetComponent<Button>() && o->name != "Quit") buttons.push_back(o->Path());
  }
  // Fatal, because pick cannot draw from an empty list: size() - 1 would wrap round to the largest
  // size_t and the index would fall outside the list.
  ASSERT_FALSE(buttons.empty());
  const std::vector<std::string> commands = {
      "run",         "click", "press", "release", "tree", "text",  "active", "give",
      "get",         "stick", "dump",  "save",    "mode", "popup", "alert",  "back",
      "ore_balance", "quit",  "gold",  "",        "#",    "\"",    "help"};
  // Each word suits some commands and is wrong for others. Among them are a number one past the
  // largest 32-bit int (2147483648), exponents close to the 32-bit limits, unclosed quotes, odd
  // slashes, printf directives, a 300-character word and the byte \xff, which cannot occur in
  // UTF-8. The last string is given its length explicitly.
  const std::vector<std::string> words = {"gold",
                                          "ruby",
                                          "dia",
                                          "left",
                                          "right",
                                          "open",
                                          "close",
                                          "Mine",
                                          "Infinite",
                                          "GoldBox",
                                          "Boss",
                                          "Login",
                                          "upgrade.0",
                                          "weapon.11",
                                          "inforce.6",
                                          "ore.34",
                                          "ore.35",
                                          "power",
                                          "0",
                                          "-0",
                                          "1",
                                          "-1",
                                          "2",
                                          "5",
                                          "8",
                                          "99",
                                          "-99",
                                          "1.5",
                                          "1e30",
                                          "-1e30",
                                          "1e2000000000",
                                          "1e-2000000000",
                                          "99999999999999999999999999999999999999999999",
                                          "2147483648",
                                          "nan",
                                          "inf",
                                          "-inf",
                                          "0x10",
                                          "+",
                                          "-",
                                          ".",
                                          "e",
                                          "1e",
                                          "..",
                                          "\"quoted words\"",
                                          "\"",
                                          "#x",
                                          "UI",
                                          "UI/",
                                          "/UI",
                                          "UI//Mine",
                                          "Managers",
                                          "광산",
                                          "\t",
                                          "\\",
                                          "%s%n",
                                          std::string(300, 'x'),
                                          std::string("\x01\x7f\xff", 3)};
  // run draws its arguments only from here so that the test stays short: the longest duration it
  // can accept is 0.1 seconds. Taken from the words above, "99" would play 99 seconds of the game.
  // 1e9 is there to be refused, as 1e7 already is.
  const std::vector<std::string> durations = {"0", "0.01", "0.05", "0.1", "-1", "x", "1e9"};
  // A fixed seed makes a failure repeatable. The engine's numbers are the same everywhere, but the
  // way the distribution in pick turns them into indexes is up to the standard library, so another
  // library may produce another script.
  std::mt19937 rng(12345);
  auto pick = [&rng](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  std::string script;
  for (int i = 0; i < 3000; i++) {
    std::string line;
    if (rng() % 20 == 0) {  // raw bytes
      for (int n = int(rng() % 40); n > 0; n--) {
        char ch = char(rng() % 256);
        // A line feed would split this entry into two script lines, so it is left out; all other
        // byte values, zero included, may appear.
        if (ch != '\n') line += ch;
      }
    } else {
      std::string command = pick(commands);
      line = command;
      int args = int(rng() % 5);
      for (int a = 0; a < args; a++) {
        // Half the time the first argument of click, press, release and text is the path of a real
        // button. Random words alone would seldom name one, and the test would then hardly get
        // beyond the "no object" errors.
        std::string word = command == "run" ? pick(durations)
                           : (command == "click" || command == "press" || command == "release" ||
                              command == "text") &&
                                   a == 0 && rng() % 2
                               ? pick(buttons)
                               : pick(words);
        line += (rng() % 4 ? " " : "\t") + word;
      }
      // With an argument quit is refused with its usage, so the command is still exercised but the
      // session goes on.
      if (command == "quit") line = "quit x";  // keep the run going
    }
    script += line + "\n";
  }
  test_support::RunResult r = test_support::Run(*session, script);
  EXPECT_GT(r.failures, 0);
  EXPECT_FALSE(session->quit());
  // Every failure is reported with its line, and the game still answers.
  const std::regex error_line(R"(error: line \d+: .*)");
  int reported = 0;
  // The error stream may also hold lines that are not console errors, so only those with the
  // console's prefix are counted. That count must equal the number of failures returned.
  for (const std::string& line : Lines(r.err)) {
    if (line.rfind("error: line ", 0) == 0) {
      reported++;
      EXPECT_TRUE(std::regex_match(line, error_line)) << line;
    }
  }
  EXPECT_EQ(reported, r.failures);
  test_support::RunResult after = test_support::Run(*session, "dump\nrun 0.1\nget mode\n");
  EXPECT_EQ(after.failures, 0) << after.err;
  std::vector<std::string> out = Lines(after.out);
  // run prints nothing, so the three commands give two lines, the record and the mode. The check
  // is fatal because out[0] is read next.
  ASSERT_EQ(out.size(), 2u);
  std::vector<std::string> problems;
  EXPECT_TRUE(SaveData::FromText(out[0], SaveData{}, &problems));
  EXPECT_TRUE(problems.empty());
}

// Plays the shipped example from its file through RunLines and compares the whole output, so a
// change to the script that alters what it prints needs the same change here. It counts on a new
// game: the first answer is gold at zero.
TEST_F(ConsoleTest, FoundationExampleScript) {
  std::ifstream in(VS_ASSET_DIR "/../examples/foundation.txt");
  ASSERT_TRUE(in);
  std::ostringstream out, err;
  int failures = session->RunLines(in, out, err);
  EXPECT_EQ(failures, 0) << err.str();
  EXPECT_EQ(out.str(),
            "gold = 0e0 (0)\n"
            "gold = 12340000000000000e-13 (1.23k)\n"
            "ruby = 50000000000000000e-16 (5)\n"
            "dia = 30\n"
            "mode = Infinite\n"
            "true\n"
            "false\n"
            "mode = Mine\n"
            "true\n"
            "false\n"
            "true\n"
            "골드 1234를 받았습니다\n"
            "false\n"
            "gold = 12340000000000000e-13 (1.23k)\n");
  // Read from the file on disk and not from the running game, so the script itself must have
  // caused a save after its gifts. The amounts are the same 1234, 5 and 30 that it printed.
  std::optional<SaveData> saved = SaveData::FromText(ReadText(dir.save_file()), SaveData{});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Gold, 1234);
  EXPECT_EQ(saved->Ruby, 5);
  EXPECT_EQ(saved->Dia, 30);
}

}  // namespace
