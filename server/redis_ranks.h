// The Gold leaderboard in a Redis sorted set, so that every server process sees the same places.
// Score = -value (values are below 2^31, exact in a double); equal scores sort by member, and
// the member is "REACHED_AT:SEQ:PLAYER" in fixed width, so ties go to whoever reached the value
// first, exactly as in RankIndex. Hashes map player -> member and player -> display name. Every
// change is one Lua script, so two processes cannot interleave halves of an update.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "ranks.h"
#include "redis_client.h"

namespace vs_server {

class RedisRanks : public Ranks {
 public:
  // `prefix` names the keys ("vs:gold:" in the server; tests use their own).
  RedisRanks(RedisPool& pool, std::string prefix);

  bool Set(const std::string& player_id, const std::string& display_name, int64_t value,
           int64_t reached_at, int64_t seq) override;
  bool Remove(const std::string& player_id) override;
  bool Page(int64_t start, int64_t count, std::vector<RankEntry>& out) override;
  bool Position(const std::string& player_id, std::optional<int64_t>& out) override;
  bool Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& out) override;
  bool Total(int64_t& out) override;
  // Rebuilds from `rows` when the set is empty or the ready mark is missing (Redis restarted
  // empty, an operator deleted it, or a process lost updates while Redis was away). One process
  // rebuilds; others at the same time wait for its mark.
  bool Load(const std::vector<StatRow>& rows) override;

  // The member for a row, public for tests of the encoding.
  static std::string Member(const std::string& player_id, int64_t reached_at, int64_t seq);

  // Every stored row, for a rebuild while serving when a read finds the ready mark gone; without
  // it such reads fail until the next start.
  std::function<bool(std::vector<StatRow>&)> load_rows;

 private:
  struct Pending {
    std::string player_id, display_name;
    int64_t value, reached_at, seq;
  };
  std::vector<std::string> SetArgs(const std::string& player_id, const std::string& name,
                                   int64_t value, int64_t reached_at, int64_t seq) const;
  bool ReplayPending();
  RedisReply Read(const std::vector<std::string>& args);
  bool ReadEntries(const RedisReply& reply, std::vector<RankEntry>& out) const;

  RedisPool& pool_;
  std::string zset_, members_, names_, ready_, loading_;
  std::mutex rebuild_mutex_;
  std::mutex pending_mutex_;
  std::deque<Pending> pending_;  // bests the store holds that Redis did not take yet
  bool lost_ = false;            // more pending than kept: the set must be rebuilt
};

}  // namespace vs_server
