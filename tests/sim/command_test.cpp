/*
 * Checks how a list of command-line words becomes a sweep to run, and how it is refused. The first
 * test feeds good lines through one Command and reads the fields back. The second starts from a
 * line that parses, spoils or removes one option at a time, and looks for the reason in the error
 * text. No game is played here: both tests stop at the parsed result.
 */
#include "sim/command.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(SimCommand, ReadsASweep) {
  sim::Command c;
  std::string error;
  // The 6 is the thread count used when the line has no --threads; the next parse passes 6 as
  // well, but its own --threads 2 wins.
  ASSERT_TRUE(sim::ParseCommand(
      {"--strategy", "greedy,drones", "--seeds", "3-7", "--hours", "0.5", "--out", "o"}, 6, c,
      error))
      << error;
  // An ASSERT, since the lines below index both entries and must not run on a shorter list.
  ASSERT_EQ(c.sweep.strategies.size(), 2u);
  EXPECT_EQ(c.sweep.strategies[0]->name, "greedy");
  EXPECT_EQ(c.sweep.strategies[1]->name, "drones");
  EXPECT_EQ(c.sweep.first_seed, 3u);
  EXPECT_EQ(c.sweep.last_seed, 7u);
  EXPECT_EQ(c.sweep.hours, 0.5);
  EXPECT_EQ(c.sweep.threads, 6);
  EXPECT_EQ(c.out, "o");
  // The same Command is parsed into again, so the size check below also fails if the two
  // strategies read before are kept beside the new ones.
  ASSERT_TRUE(sim::ParseCommand(
      {"--strategy", "all", "--seeds", "9", "--hours", "4", "--out", "o", "--threads", "2"}, 6, c,
      error))
      << error;
  EXPECT_EQ(c.sweep.strategies.size(), sim::Strategies().size());
  EXPECT_EQ(c.sweep.first_seed, 9u);
  // A lone seed is a range of one: "9" gives 9 to 9.
  EXPECT_EQ(c.sweep.last_seed, 9u);
  EXPECT_EQ(c.sweep.threads, 2);
  EXPECT_FLOAT_EQ(c.sweep.frame, 1.f / 60.f);
  ASSERT_TRUE(
      sim::ParseCommand({"--strategy", "all", "--seeds", "1", "--hours", "1", "--out", "o",
                         "--frame", "0.16", "--set", "a.b[2] = 7", "--set", "Drone[0][1]=2"},
                        6, c, error))
      << error;
  EXPECT_FLOAT_EQ(c.sweep.frame, 0.16f);
  // Each --set adds an entry in the order given, and the spaces around "=" belong to neither path
  // nor value.
  ASSERT_EQ(c.sweep.settings.size(), 2u);
  EXPECT_EQ(c.sweep.settings[0].path, "a.b[2]");
  EXPECT_EQ(c.sweep.settings[0].value, "7");
  EXPECT_EQ(c.sweep.settings[1].path, "Drone[0][1]");
  // Help must parse without the four needed options.
  ASSERT_TRUE(sim::ParseCommand({"--help"}, 6, c, error));
  EXPECT_TRUE(c.help);
  for (const sim::Strategy& s : sim::Strategies())
    EXPECT_NE(sim::Usage().find("  " + s.name + ": "), std::string::npos) << s.name;
}

TEST(SimCommand, MistakesAreNamed) {
  const Args base = {"--strategy", "greedy", "--seeds", "1-2", "--hours", "1", "--out", "o"};
  struct Case {
    Args args;  // replaces base's value of the same option, or is added
    const char* says;
  };
  // The range counts both ends: 1-1000001 with base's one strategy is 1000001 games, one over the
  // limit.
  const Case cases[] = {
      {{"--strategy", "greedy,nobody"}, "unknown strategy 'nobody'"},
      {{"--strategy", "greedy,"}, "unknown strategy ''"},
      {{"--seeds", "5-2"}, "bad --seeds '5-2'"},
      {{"--seeds", "x"}, "bad --seeds 'x'"},
      {{"--seeds", "-3"}, "bad --seeds '-3'"},
      {{"--seeds", "1-99999999999999999999"}, "bad --seeds"},
      {{"--seeds", "1-1000001"}, "more than 1000000 games"},
      {{"--hours", "0"}, "bad --hours '0'"},
      {{"--hours", "nan"}, "bad --hours 'nan'"},
      {{"--hours", "1001"}, "bad --hours '1001'"},
      {{"--hours", "2h"}, "bad --hours '2h'"},
      {{"--threads", "0"}, "bad --threads '0'"},
      {{"--threads", "-1"}, "bad --threads '-1'"},
      {{"--colour", "red"}, "unknown option '--colour'"},
      {{"--out"}, "--out needs a value"},
      {{"--frame", "0"}, "bad --frame '0': seconds from 0.005 to 0.16"},
      {{"--frame", "0.5"}, "bad --frame '0.5'"},
      {{"--set", "boss.time_limit"}, "--set: bad setting 'boss.time_limit': PATH=VALUE"},
      {{"--set", "boss..time_limit=3"}, "--set: bad path 'boss..time_limit'"},
      {{"--variants", "/no/such/variants"}, "cannot read --variants '/no/such/variants'"},
  };
  for (const Case& c : cases) {
    Args args = base;
    bool replaced = false;
    // Base alternates option and value, hence the step of 2: for --seeds the match is at i = 2 and
    // args[3] changes. A case of one word skips the loop, so "--out" lands last with nothing after
    // it.
    for (size_t i = 0; c.args.size() == 2 && i + 1 < args.size(); i += 2) {
      if (args[i] == c.args[0]) args[i + 1] = c.args[1], replaced = true;
    }
    if (!replaced) args.insert(args.end(), c.args.begin(), c.args.end());
    sim::Command command;
    std::string error;
    EXPECT_FALSE(sim::ParseCommand(args, 4, command, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " gave: " << error;
  }
  for (const char* missing : {"--strategy", "--seeds", "--hours", "--out"}) {
    Args args;
    for (size_t i = 0; i < base.size(); i += 2) {
      // One side is a std::string, so this compares text, not pointers.
      if (base[i] != missing) args.insert(args.end(), {base[i], base[i + 1]});
    }
    sim::Command command;
    std::string error;
    EXPECT_FALSE(sim::ParseCommand(args, 4, command, error)) << missing;
    EXPECT_EQ(error, "--strategy, --seeds, --hours and --out are needed") << missing;
  }
}

}  // namespace
