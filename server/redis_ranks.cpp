/*
 * Keeps the board in Redis as a sorted set scored by -value, with hashes for each player's current
 * member and display name. Changes and reads run as Lua scripts, so other clients never see one
 * half done. Bests that could not be sent wait in pending_, and the public calls other than Load
 * replay that queue before their own work. The ready key marks a complete board: reads without it
 * answer STALE, which makes Read rebuild through Load when load_rows is set.
 */
#include "redis_ranks.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vs_server {

namespace {

// Once this many bests wait, each new one pushes out the oldest.
constexpr size_t kMaxPending = 100000;
// At five arguments a row, one script takes at most 2500, which bounds how long a single run
// blocks Redis.
constexpr size_t kRowsPerScript = 500;
// Eight scripts of 500 rows make at most 4000 rows in one round trip.
constexpr size_t kScriptsPerTrip = 8;
// Scores stay exact in a double up to 2^53; our values are far below that.
constexpr int64_t kMaxExact = int64_t{1} << 53;

// ARGV in groups of five: player, member, value, score (-value), display name. A lower value
// than the one held is ignored, so a slow process can never pull a best down.
RedisScript set_script(R"(
local done = 0
for i = 1, #ARGV, 5 do
  local player, member, value = ARGV[i], ARGV[i + 1], tonumber(ARGV[i + 2])
  local old = redis.call('HGET', KEYS[2], player)
  local keep = false
  if old then
    local held = redis.call('ZSCORE', KEYS[1], old)
    if held and -tonumber(held) > value then keep = true else redis.call('ZREM', KEYS[1], old) end
  end
  if not keep then
    redis.call('ZADD', KEYS[1], ARGV[i + 3], member)
    redis.call('HSET', KEYS[2], player, member)
    redis.call('HSET', KEYS[3], player, ARGV[i + 4])
    done = done + 1
  end
end
return done
)");

// KEYS: order, member, name; ARGV: the player.
RedisScript remove_script(R"(
local old = redis.call('HGET', KEYS[2], ARGV[1])
if old then redis.call('ZREM', KEYS[1], old) end
redis.call('HDEL', KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
return 1
)");

// KEYS: order, member, name, ready. Pages answer {first position, then player, score, name for
// each entry}. Without the ready mark the set may be missing rows (Redis restarted empty, or
// updates were lost), so reads refuse rather than answer a wrong place.
RedisScript page_script(R"(
if redis.call('EXISTS', KEYS[4]) == 0 then return redis.error_reply('STALE ranks need a rebuild') end
if ARGV[1] == 'total' then return {redis.call('ZCARD', KEYS[1])} end
local function entries(first, count)
  local out = {first}
  local range = redis.call('ZRANGE', KEYS[1], first, first + count - 1, 'WITHSCORES')
  if #range == 0 then return out end
  local players = {}
  -- The player id follows the two fixed-width fields and their colons.
  for i = 1, #range, 2 do players[#players + 1] = string.sub(range[i], 43) end
  local names = redis.call('HMGET', KEYS[3], unpack(players))
  for i, player in ipairs(players) do
    out[#out + 1] = player
    out[#out + 1] = range[2 * i]
    out[#out + 1] = names[i] or ''
  end
  return out
end
if ARGV[1] == 'page' then return entries(tonumber(ARGV[2]), tonumber(ARGV[3])) end
local member = redis.call('HGET', KEYS[2], ARGV[2])
if not member then return {} end
local rank = redis.call('ZRANK', KEYS[1], member)
if not rank then return {} end
if ARGV[1] == 'position' then return {rank} end
return entries(rank, tonumber(ARGV[3]))
)");

// Twenty digits for any int64, in an order that matches the numbers' own.
std::string Fixed(int64_t n) {
  // Flipping the sign bit moves negative numbers below positive ones: -1 becomes
  // 09223372036854775807 and 0 becomes 09223372036854775808. Redis sorts members with equal scores
  // by their bytes, so the zero padding is what makes text order match number order.
  char text[24];
  std::snprintf(text, sizeof text, "%020" PRIu64, static_cast<uint64_t>(n) ^ (uint64_t{1} << 63));
  return text;
}

// Counts and ranks arrive as integers, scores as text. Text must be a whole number to its last
// character, so "1.5" is refused.
bool ToInt64(const redisReply* reply, int64_t& out) {
  if (reply->type == REDIS_REPLY_INTEGER) {
    out = reply->integer;
    return true;
  }
  if (reply->type != REDIS_REPLY_STRING) return false;
  char* end = nullptr;
  std::string text(reply->str, reply->len);
  out = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && !text.empty();
}

}  // namespace

// All processes sharing a board must use the same prefix, as these five key names are how they
// meet.
RedisRanks::RedisRanks(RedisPool& pool, std::string prefix)
    : pool_(pool),
      zset_(prefix + "order"),
      members_(prefix + "member"),
      names_(prefix + "name"),
      ready_(prefix + "ready"),
      loading_(prefix + "loading") {}

// Two 20-digit fields and two colons take 42 characters, so the id starts at the 43rd, where
// page_script cuts. Changing the width here means changing it there.
std::string RedisRanks::Member(const std::string& player_id, int64_t reached_at, int64_t seq) {
  return Fixed(reached_at) + ":" + Fixed(seq) + ":" + player_id;
}

// The order must match the groups of five that set_script reads.
std::vector<std::string> RedisRanks::SetArgs(const std::string& player_id, const std::string& name,
                                             int64_t value, int64_t reached_at, int64_t seq) const {
  return {player_id, Member(player_id, reached_at, seq), std::to_string(value),
          std::to_string(-value), name};
}

// Holds pending_mutex_ through the round trip, so other callers wait and the queue goes out in
// order. On failure the whole queue stays and is sent again later; set_script ends in the same
// state when rows repeat.
bool RedisRanks::ReplayPending() {
  std::lock_guard lock(pending_mutex_);
  // The queue can be empty with lost_ still set, when an earlier replay got through but the DEL
  // below failed.
  if (pending_.empty() && !lost_) return true;
  std::vector<std::vector<std::string>> batches;
  for (const Pending& p : pending_) {
    if (batches.empty() || batches.back().size() >= kRowsPerScript * 5) batches.emplace_back();
    auto args = SetArgs(p.player_id, p.display_name, p.value, p.reached_at, p.seq);
    batches.back().insert(batches.back().end(), args.begin(), args.end());
  }
  std::vector<RedisReply> replies = pool_.RunMany(set_script, {zset_, members_, names_}, batches);
  // RunMany reports a failed connection by an empty result, so the count is compared before the
  // replies are looked at.
  if (replies.size() != batches.size()) return false;
  for (const RedisReply& reply : replies)
    if (IsError(reply)) return false;
  pending_.clear();
  // Without the mark the next read also answers STALE, so a running process with load_rows set
  // rebuilds too.
  if (lost_) {
    // Some bests never reached Redis: the next start must rebuild from the store.
    if (IsError(pool_.Command({"DEL", ready_}))) return false;
    lost_ = false;
  }
  return true;
}

bool RedisRanks::Set(const std::string& player_id, const std::string& display_name, int64_t value,
                     int64_t reached_at, int64_t seq) {
  // Beyond this range a double could round the score. Such a value is refused outright and not
  // queued.
  if (value >= kMaxExact || value <= -kMaxExact) return false;
  // ReplayPending has released pending_mutex_ when it returns, so it can be locked again below.
  // Sending the queue first keeps older bests ahead of this one.
  if (ReplayPending()) {
    RedisReply reply = pool_.Run(set_script, {zset_, members_, names_},
                                 SetArgs(player_id, display_name, value, reached_at, seq));
    if (!IsError(reply)) return true;
  }
  // The store already holds this best; keep it for when Redis answers again.
  std::lock_guard lock(pending_mutex_);
  // The dropped best is now missing from both Redis and the queue; lost_ remembers that until the
  // ready mark has been deleted.
  if (pending_.size() >= kMaxPending) {
    pending_.pop_front();
    lost_ = true;
  }
  pending_.push_back(Pending{player_id, display_name, value, reached_at, seq});
  return false;
}

bool RedisRanks::Remove(const std::string& player_id) {
  // A best still waiting to reach Redis would put the player back after the removal.
  if (!ReplayPending()) return false;
  // Unlike in Set, a failed removal is not queued; false is the only trace of it. A player who is
  // not on the board still gives true.
  return !IsError(pool_.Run(remove_script, {zset_, members_, names_}, {player_id}));
}

// Expects the first position followed by three elements for each entry. An answer of false can
// leave some entries in out, so the caller must ignore them.
bool RedisRanks::ReadEntries(const RedisReply& reply, std::vector<RankEntry>& out) const {
  out.clear();
  if (IsError(reply) || reply->type != REDIS_REPLY_ARRAY) return false;
  // An empty array means the player is not on the board, which is an answer and not a failure.
  if (reply->elements == 0) return true;
  int64_t first = 0;
  if (!ToInt64(reply->element[0], first) || (reply->elements - 1) % 3 != 0) return false;
  for (size_t i = 1; i + 2 < reply->elements; i += 3) {
    RankEntry entry;
    // With first = 10 and seven elements, i = 1 gives position 10 and i = 4 gives 11.
    entry.position = first + static_cast<int64_t>((i - 1) / 3);
    const redisReply* player = reply->element[i];
    const redisReply* name = reply->element[i + 2];
    int64_t score = 0;
    if (player->type != REDIS_REPLY_STRING || name->type != REDIS_REPLY_STRING ||
        !ToInt64(reply->element[i + 1], score))
      return false;
    entry.player_id.assign(player->str, player->len);
    entry.display_name.assign(name->str, name->len);
    entry.value = -score;
    out.push_back(std::move(entry));
  }
  return true;
}

// Passes the ready key fourth, where page_script looks for the mark. Without load_rows the STALE
// error goes back as it is, and the callers turn it into false.
RedisReply RedisRanks::Read(const std::vector<std::string>& args) {
  std::vector<std::string> keys = {zset_, members_, names_, ready_};
  RedisReply reply = pool_.Run(page_script, keys, args);
  bool stale = reply && reply->type == REDIS_REPLY_ERROR &&
               std::string_view(reply->str, reply->len).starts_with("STALE");
  if (!stale || !load_rows) return reply;
  // One thread rebuilds; the others find the mark back when they get the lock.
  std::lock_guard lock(rebuild_mutex_);
  reply = pool_.Run(page_script, keys, args);
  stale = reply && reply->type == REDIS_REPLY_ERROR &&
          std::string_view(reply->str, reply->len).starts_with("STALE");
  if (!stale) return reply;
  std::vector<StatRow> rows;
  // The mutex covers only this process's threads; Load settles between processes which one
  // rebuilds.
  if (!load_rows(rows) || !Load(rows)) return nullptr;
  return pool_.Run(page_script, keys, args);
}

bool RedisRanks::Page(int64_t start, int64_t count, std::vector<RankEntry>& out) {
  out.clear();
  // Replaying first lets the page include bests this process could not send earlier.
  if (!ReplayPending()) return false;
  if (start < 0 || count <= 0) return true;
  RedisReply reply = Read({"page", std::to_string(start), std::to_string(count)});
  return ReadEntries(reply, out);
}

bool RedisRanks::Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& out) {
  out.clear();
  if (!ReplayPending()) return false;
  if (count <= 0) return true;
  // The script looks up the rank and reads the entries in one run, so no change can slip in
  // between.
  RedisReply reply = Read({"around", player_id, std::to_string(count)});
  return ReadEntries(reply, out);
}

bool RedisRanks::Position(const std::string& player_id, std::optional<int64_t>& out) {
  out.reset();
  if (!ReplayPending()) return false;
  RedisReply reply = Read({"position", player_id, "1"});
  if (IsError(reply) || reply->type != REDIS_REPLY_ARRAY) return false;
  // True with out empty says that the player has no place, while false says that the place is
  // unknown.
  if (reply->elements == 0) return true;
  int64_t rank = 0;
  if (!ToInt64(reply->element[0], rank)) return false;
  out = rank;
  return true;
}

bool RedisRanks::Total(int64_t& out) {
  if (!ReplayPending()) return false;
  RedisReply reply = Read({"total"});
  return !IsError(reply) && reply->type == REDIS_REPLY_ARRAY && reply->elements == 1 &&
         ToInt64(reply->element[0], out);
}

// Returns at once when the board is marked and filled. Otherwise one process takes the loading
// key, clears the board, writes every row and sets the mark, while the others poll until they see
// it.
bool RedisRanks::Load(const std::vector<StatRow>& rows) {
  using namespace std::chrono;
  // Ten minutes matches the 600-second life of the loading key.
  auto give_up = steady_clock::now() + minutes(10);
  while (steady_clock::now() < give_up) {
    RedisReply size = pool_.Command({"ZCARD", zset_});
    RedisReply ready = pool_.Command({"EXISTS", ready_});
    int64_t players = 0, marked = 0;
    if (IsError(size) || IsError(ready) || !ToInt64(size.get(), players) ||
        !ToInt64(ready.get(), marked))
      return false;
    // A marked but empty set counts as complete only when there are no rows to load.
    if (marked == 1 && (players > 0 || rows.empty())) return true;
    // NX gives the key to one process and nil to the others. The expiry frees it if the holder
    // dies.
    RedisReply lock = pool_.Command({"SET", loading_, "1", "NX", "EX", "600"});
    if (IsError(lock)) return false;
    if (lock->type == REDIS_REPLY_NIL) {
      // Another process is rebuilding: wait for its mark.
      std::this_thread::sleep_for(milliseconds(100));
      continue;
    }
    // set_script ignores lower values and never removes players, so old entries would otherwise
    // survive the rebuild.
    if (IsError(pool_.Command({"DEL", zset_, members_, names_}))) return false;
    // 9000 rows go out in trips of 4000, 4000 and 1000, the last with two scripts.
    for (size_t begin = 0; begin < rows.size();) {
      std::vector<std::vector<std::string>> batches;
      while (begin < rows.size() && batches.size() < kScriptsPerTrip) {
        batches.emplace_back();
        for (size_t n = 0; n < kRowsPerScript && begin < rows.size(); ++n, ++begin) {
          const StatRow& row = rows[begin];
          auto args = SetArgs(row.player_id, row.display_name, row.value, row.reached_at, row.seq);
          batches.back().insert(batches.back().end(), args.begin(), args.end());
        }
      }
      std::vector<RedisReply> replies =
          pool_.RunMany(set_script, {zset_, members_, names_}, batches);
      // A missing batch would leave a gap in the places, so the mark is not set.
      if (replies.size() != batches.size()) return false;
      for (const RedisReply& reply : replies)
        if (IsError(reply)) return false;
    }
    // The mark goes in after the last row and before the loading key is deleted. In the opposite
    // order, a waiting process could take the key, find no mark and start again.
    return !IsError(pool_.Command({"SET", ready_, "1"})) &&
           !IsError(pool_.Command({"DEL", loading_}));
  }
  return false;
}

}  // namespace vs_server
