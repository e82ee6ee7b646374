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

#include "ranks.h"

namespace vs_server {

// In memory nothing can fail, so every call answers true.
class RankIndex : public Ranks {
 public:
  bool Set(const std::string& player_id, const std::string& display_name, int64_t value,
           int64_t reached_at, int64_t seq) override;
  bool Remove(const std::string& player_id) override;
  bool Page(int64_t start, int64_t count, std::vector<RankEntry>& out) override;
  bool Position(const std::string& player_id, std::optional<int64_t>& out) override;
  bool Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& out) override;
  bool Total(int64_t& out) override;
  bool Load(const std::vector<StatRow>& rows) override;

 private:
  // (value negated so higher comes first, reached_at, seq)
  using Order = std::tuple<int64_t, int64_t, int64_t>;
  struct Player {
    Order key;
    std::string display_name;
  };
  using Tree = __gnu_pbds::tree<Order, std::string, std::less<Order>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

  void SetLocked(const std::string& player_id, const std::string& display_name, int64_t value,
                 int64_t reached_at, int64_t seq);
  std::vector<RankEntry> PageLocked(int64_t start, int64_t count) const;

  mutable std::shared_mutex mutex_;
  Tree tree_;  // order -> player id
  std::unordered_map<std::string, Player> players_;
};

}  // namespace vs_server
