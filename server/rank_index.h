// The Gold leaderboard held in memory: an order-statistic tree, so a player's own place and any
// page of the board cost O(log n) plus the page, never a scan of every score.
#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace vs_server {

struct Rank_entry {
  int64_t Position = 0;
  std::string Player_id;
  std::string Display_name;
  int64_t Value = 0;
};

class Rank_index {
 public:
  // Sets the player's best (a lower value than the one held is ignored); `reached_at` and `seq`
  // order equal values (earlier first).
  void Set(const std::string& player_id, const std::string& display_name, int64_t value,
           int64_t reached_at, int64_t seq);
  std::vector<Rank_entry> Page(int64_t start, int64_t count) const;
  std::optional<int64_t> Position(const std::string& player_id) const;
  // The player's own entry first, then the ones below it; empty while the player has no score.
  std::vector<Rank_entry> Around(const std::string& player_id, int64_t count) const;
  int64_t Total() const;

 private:
  // (value negated so higher comes first, reached_at, seq)
  using Order = std::tuple<int64_t, int64_t, int64_t>;
  struct Player {
    Order Key;
    std::string Display_name;
  };
  using Tree = __gnu_pbds::tree<Order, std::string, std::less<Order>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

  std::vector<Rank_entry> Page_locked(int64_t start, int64_t count) const;

  mutable std::shared_mutex mutex_;
  Tree tree_;  // order -> player id
  std::unordered_map<std::string, Player> players_;
};

}  // namespace vs_server
