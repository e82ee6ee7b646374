/*
 * Chooses where the leaderboard and rate limiters keep their state, from whether a Redis URL is
 * set. One table of budgets drives both choices, so the limits are the same in memory and in
 * Redis. The returned state borrows the store on the Redis path, so the store must outlive it.
 */
#include "open_ranks.h"

#include <algorithm>

#include "rank_index.h"
#include "rate_limit.h"
#include "redis_ranks.h"
#include "redis_rate_limit.h"
#include "services.h"

namespace vs_server {

namespace {

// A transfer code is asked for once per move to a new phone: a handful an hour is plenty.
constexpr double kTransferCodesPerHour = 5;

// The member pointer says which limiter in Limits a row fills, letting one loop create them in
// either form.
struct Budget {
  const char* name;  // in the Redis keys
  double per_second;
  double burst;
  std::unique_ptr<Limiter> Limits::*limiter;
};

}  // namespace

std::unique_ptr<SharedState> OpenRanks(const Options& options, Store& store, std::string& error) {
  // Options are converted to rates per second, with a burst of at least 1. A rate_account of 30
  // gives 0.5 per second and a burst of 10; a value of 2 would give a burst below 1, so it is
  // raised to 1.
  const Budget budgets[] = {
      {"ip", options.rate_ip, std::max(2 * options.rate_ip, 1.0), &Limits::per_ip},
      {"register", options.rate_register / 60, std::max(options.rate_register, 1.0),
       &Limits::registration},
      {"account", options.rate_account / 60, std::max(options.rate_account / 3, 1.0),
       &Limits::per_account},
      {"sign-in", options.rate_sign_in / 60, std::max(options.rate_sign_in, 1.0), &Limits::sign_in},
      {"transfer-code", kTransferCodesPerHour / 3600, kTransferCodesPerHour,
       &Limits::transfer_codes},
      {"transfer", options.rate_transfer / 3600, std::max(options.rate_transfer, 1.0),
       &Limits::transfer_address},
      {"transfer-failure", options.rate_transfer_failures / 60,
       std::max(options.rate_transfer_failures, 1.0), &Limits::transfer_failures},
  };
  auto state = std::make_unique<SharedState>();
  if (options.redis.empty()) {
    state->board = std::make_unique<RankIndex>();
    for (const Budget& b : budgets)
      state->limit.*b.limiter = std::make_unique<RateLimiter>(b.per_second, b.burst);
  } else {
    RedisAddress address;
    if (!ParseRedisUrl(options.redis, address, error)) return nullptr;
    // SharedState declares the pool first, so it is destroyed last, after the board and limiters
    // that refer to it.
    state->pool = std::make_unique<RedisPool>(address);
    if (!state->pool->Ping(error)) return nullptr;
    auto ranks = std::make_unique<RedisRanks>(*state->pool, "vs:gold:");
    ranks->load_rows = [&store](std::vector<StatRow>& rows) {
      rows.clear();
      return store.AllStats(kGold, rows) == StoreStatus::Ok;
    };
    state->board = std::move(ranks);
    // The name separates the budgets' keys, as in "vs:limit:ip:"; servers must use the same names
    // to share limits.
    for (const Budget& b : budgets)
      state->limit.*b.limiter = std::make_unique<RedisRateLimiter>(
          *state->pool, std::string("vs:limit:") + b.name + ":", b.per_second, b.burst);
  }
  return state;
}

}  // namespace vs_server
