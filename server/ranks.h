// The Gold leaderboard behind one interface: held in this process (RankIndex) or in Redis
// (RedisRanks) so that several server processes agree on every place. Order: higher value first,
// then whoever reached it first (reached_at, then seq).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store.h"

namespace vs_server {

struct RankEntry {
  int64_t position = 0;
  std::string player_id;
  std::string display_name;
  int64_t value = 0;
};

// Every call answers false when the ranks could not be reached; the caller then answers 500 and
// never a guessed place.
class Ranks {
 public:
  virtual ~Ranks() = default;

  // Sets the player's best (a lower value than the one held is ignored); `reached_at` and `seq`
  // order equal values (earlier first).
  virtual bool Set(const std::string& player_id, const std::string& display_name, int64_t value,
                   int64_t reached_at, int64_t seq) = 0;
  // Takes the player off the board (an operator's change); nothing when it is not on it.
  virtual bool Remove(const std::string& player_id) = 0;
  virtual bool Page(int64_t start, int64_t count, std::vector<RankEntry>& out) = 0;
  // `out` is empty while the player has no score.
  virtual bool Position(const std::string& player_id, std::optional<int64_t>& out) = 0;
  // The player's own entry first, then the ones below it; empty while the player has no score.
  virtual bool Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& out) = 0;
  virtual bool Total(int64_t& out) = 0;
  // The rebuild at start from every stored row. An implementation that outlives the process
  // (Redis) keeps what it holds unless it is empty or marked stale.
  virtual bool Load(const std::vector<StatRow>& rows) = 0;
};

}  // namespace vs_server
