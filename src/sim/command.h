// veinstrike-sim's command line.
#pragma once

#include <string>
#include <vector>

#include "sim/sweep.h"

namespace sim {

struct Command {
  SweepOptions sweep;
  std::string out;
  bool help = false;
};

// The most games one process plays: a larger sweep is split by seed range.
inline constexpr uint64_t kMaxGames = 1000000;

// The arguments after the program's name; `cores` is the default thread count. False, with the
// mistake named in `error`, on an unknown option or a missing or malformed value.
bool ParseCommand(const std::vector<std::string>& args, int cores, Command& out,
                  std::string& error);
std::string Usage();

}  // namespace sim
