/*
 * Ranks players with two structures kept in step under one lock: tree_ orders the keys, and
 * players_ finds a player's current key and name by id. Set and Load lock exclusively, the queries
 * share. The _locked helpers expect the lock to be held already, because shared_mutex is not
 * recursive.
 */
#include "rank_index.h"

#include <mutex>

namespace vs_server {

bool Rank_index::Set(const std::string& player_id, const std::string& display_name, int64_t value,
                     int64_t reached_at, int64_t seq) {
  std::unique_lock lock(mutex_);
  Set_locked(player_id, display_name, value, reached_at, seq);
  return true;
}

void Rank_index::Set_locked(const std::string& player_id, const std::string& display_name,
                            int64_t value, int64_t reached_at, int64_t seq) {
  auto found = players_.find(player_id);
  // With 500 held, 400 returns early, while another 500 goes on and replaces both key and name.
  if (found != players_.end()) {
    // A best only rises; a slower thread's older answer must not pull it back down.
    if (-std::get<0>(found->second.Key) > value) return;
    // The old key must go first, or the player would stand in the tree twice.
    tree_.erase(found->second.Key);
  }
  // Values 500 and 300 become -500 and -300, so ascending order puts 500 first.
  Order key{-value, reached_at, seq};
  tree_.insert({key, player_id});
  players_[player_id] = Player{key, display_name};
}

// Merges into what is held, under one lock, so no reader sees half the rows.
bool Rank_index::Load(const std::vector<Stat_row>& rows) {
  std::unique_lock lock(mutex_);
  for (const Stat_row& row : rows)
    Set_locked(row.Player_id, row.Display_name, row.Value, row.Reached_at, row.Seq);
  return true;
}

bool Rank_index::Page(int64_t start, int64_t count, std::vector<Rank_entry>& out) {
  std::shared_lock lock(mutex_);
  out = Page_locked(start, count);
  return true;
}

std::vector<Rank_entry> Rank_index::Page_locked(int64_t start, int64_t count) const {
  std::vector<Rank_entry> page;
  if (start < 0 || count <= 0 || start >= static_cast<int64_t>(tree_.size())) return page;
  auto it = tree_.find_by_order(static_cast<size_t>(start));
  for (int64_t pos = start; it != tree_.end() && pos < start + count; ++it, ++pos) {
    const Player& player = players_.at(it->second);
    page.push_back(Rank_entry{pos, it->second, player.Display_name, -std::get<0>(it->first)});
  }
  return page;
}

bool Rank_index::Position(const std::string& player_id, std::optional<int64_t>& out) {
  std::shared_lock lock(mutex_);
  auto found = players_.find(player_id);
  // order_of_key counts the keys before this one, so the leader is at 0.
  out = found == players_.end()
            ? std::nullopt
            : std::optional<int64_t>(static_cast<int64_t>(tree_.order_of_key(found->second.Key)));
  return true;
}

bool Rank_index::Around(const std::string& player_id, int64_t count, std::vector<Rank_entry>& out) {
  std::shared_lock lock(mutex_);
  auto found = players_.find(player_id);
  out.clear();
  if (found != players_.end())
    out = Page_locked(static_cast<int64_t>(tree_.order_of_key(found->second.Key)), count);
  return true;
}

bool Rank_index::Total(int64_t& out) {
  std::shared_lock lock(mutex_);
  out = static_cast<int64_t>(tree_.size());
  return true;
}

}  // namespace vs_server
