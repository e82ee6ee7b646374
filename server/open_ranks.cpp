#include "open_ranks.h"

#include <algorithm>

#include "rank_index.h"
#include "rate_limit.h"
#include "redis_ranks.h"
#include "redis_rate_limit.h"
#include "services.h"

namespace vs_server {

namespace {

struct Budget {
  const char* name;
  double per_second;
  double burst;
};

}  // namespace

std::unique_ptr<SharedState> OpenRanks(const Options& options, Store& store, std::string& error) {
  const Budget budgets[] = {
      {"ip", options.rate_ip, std::max(2 * options.rate_ip, 1.0)},
      {"register", options.rate_register / 60, std::max(options.rate_register, 1.0)},
      {"account", options.rate_account / 60, std::max(options.rate_account / 3, 1.0)},
  };
  std::unique_ptr<Limiter> limiters[3];
  auto state = std::make_unique<SharedState>();
  if (options.redis.empty()) {
    state->board = std::make_unique<RankIndex>();
    for (int i = 0; i < 3; ++i)
      limiters[i] = std::make_unique<RateLimiter>(budgets[i].per_second, budgets[i].burst);
  } else {
    RedisAddress address;
    if (!ParseRedisUrl(options.redis, address, error)) return nullptr;
    state->pool = std::make_unique<RedisPool>(address);
    if (!state->pool->Ping(error)) return nullptr;
    auto ranks = std::make_unique<RedisRanks>(*state->pool, "vs:gold:");
    ranks->load_rows = [&store](std::vector<StatRow>& rows) {
      rows.clear();
      return store.AllStats(kGold, rows) == StoreStatus::Ok;
    };
    state->board = std::move(ranks);
    for (int i = 0; i < 3; ++i)
      limiters[i] = std::make_unique<RedisRateLimiter>(
          *state->pool, std::string("vs:limit:") + budgets[i].name + ":", budgets[i].per_second,
          budgets[i].burst);
  }
  state->limit = Limits{std::move(limiters[0]), std::move(limiters[1]), std::move(limiters[2])};
  return state;
}

}  // namespace vs_server
