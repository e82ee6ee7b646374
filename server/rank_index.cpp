/*
 * Keeps the board in two structures that change together: a tree sorted by (-value, reached_at,
 * seq), and a map from each player to the key and display name held for it. Writers take the mutex
 * exclusively and readers share it. The Locked methods expect the caller to hold it already, since
 * one thread must not lock a std::shared_mutex twice.
 */
#include "rank_index.h"

#include <mutex>

namespace vs_server {

bool RankIndex::Set(const std::string& player_id, const std::string& display_name, int64_t value,
                    int64_t reached_at, int64_t seq) {
  std::unique_lock lock(mutex_);
  SetLocked(player_id, display_name, value, reached_at, seq);
  return true;
}

void RankIndex::SetLocked(const std::string& player_id, const std::string& display_name,
                          int64_t value, int64_t reached_at, int64_t seq) {
  auto found = players_.find(player_id);
  if (found != players_.end()) {
    // A best only rises; a slower thread's older answer must not pull it back down.
    if (-std::get<0>(found->second.key) > value) return;
    // The old key is kept only in the map entry, so the erase has to come before that entry is
    // overwritten. An equal value also gets here and takes the new time, seq and name.
    tree_.erase(found->second.key);
  }
  // A value of 70 reached at 12 gives (-70, 12, seq), which sorts ahead of 50 reached at 9.
  Order key{-value, reached_at, seq};
  tree_.insert({key, player_id});
  players_[player_id] = Player{key, display_name};
}

bool RankIndex::Remove(const std::string& player_id) {
  std::unique_lock lock(mutex_);
  auto found = players_.find(player_id);
  if (found == players_.end()) return true;
  tree_.erase(found->second.key);
  players_.erase(found);
  return true;
}

bool RankIndex::Load(const std::vector<StatRow>& rows) {
  // One lock spans all the rows, so a reader sees none or all of them.
  std::unique_lock lock(mutex_);
  for (const StatRow& row : rows)
    SetLocked(row.player_id, row.display_name, row.value, row.reached_at, row.seq);
  return true;
}

bool RankIndex::Page(int64_t start, int64_t count, std::vector<RankEntry>& out) {
  std::shared_lock lock(mutex_);
  out = PageLocked(start, count);
  return true;
}

std::vector<RankEntry> RankIndex::PageLocked(int64_t start, int64_t count) const {
  std::vector<RankEntry> page;
  if (start < 0 || count <= 0 || start >= static_cast<int64_t>(tree_.size())) return page;
  auto it = tree_.find_by_order(static_cast<size_t>(start));
  for (int64_t pos = start; it != tree_.end() && pos < start + count; ++it, ++pos) {
    const Player& player = players_.at(it->second);
    page.push_back(RankEntry{pos, it->second, player.display_name, -std::get<0>(it->first)});
  }
  return page;
}

bool RankIndex::Position(const std::string& player_id, std::optional<int64_t>& out) {
  std::shared_lock lock(mutex_);
  auto found = players_.find(player_id);
  // order_of_key counts the keys that sort before this one, so the leader gets 0.
  out = found == players_.end()
            ? std::nullopt
            : std::optional<int64_t>(static_cast<int64_t>(tree_.order_of_key(found->second.key)));
  return true;
}

bool RankIndex::Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& out) {
  std::shared_lock lock(mutex_);
  auto found = players_.find(player_id);
  out.clear();
  if (found != players_.end())
    out = PageLocked(static_cast<int64_t>(tree_.order_of_key(found->second.key)), count);
  return true;
}

bool RankIndex::Total(int64_t& out) {
  std::shared_lock lock(mutex_);
  out = static_cast<int64_t>(tree_.size());
  return true;
}

}  // namespace vs_server
