/*
 * Builds the leaderboard and the three rate limiters, either inside this process or on Redis when
 * an address is configured. The Redis objects all work through one pool, which the returned state
 * owns. A bad address or a failed ping yields null with the reason in `error`.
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

struct Budget {
  const char* Name;
  double Per_second;
  double Burst;
};

}  // namespace

std::unique_ptr<Shared_state> Open_ranks(const Options& options, Store& store, std::string& error) {
  // Register and account rates are per minute and become per second here: a register rate of 30
  // gives 0.5 with a burst of 30. The floor of 1 keeps small rates from producing a burst below
  // one request.
  const Budget budgets[] = {
      {"ip", options.Rate_ip, std::max(2 * options.Rate_ip, 1.0)},
      {"register", options.Rate_register / 60, std::max(options.Rate_register, 1.0)},
      {"account", options.Rate_account / 60, std::max(options.Rate_account / 3, 1.0)},
  };
  std::unique_ptr<Limiter> limiters[3];
  auto state = std::make_unique<Shared_state>();
  if (options.Redis.empty()) {
    state->Board = std::make_unique<Rank_index>();
    for (int i = 0; i < 3; ++i)
      limiters[i] = std::make_unique<Rate_limiter>(budgets[i].Per_second, budgets[i].Burst);
  } else {
    Redis_address address;
    if (!Parse_redis_url(options.Redis, address, error)) return nullptr;
    state->Pool = std::make_unique<Redis_pool>(address);
    if (!state->Pool->Ping(error)) return nullptr;
    auto ranks = std::make_unique<Redis_ranks>(*state->Pool, "vs:gold:");
    // The callback holds a reference to the store, so the store must outlive the board.
    ranks->Rows = [&store](std::vector<Stat_row>& rows) {
      rows.clear();
      return store.All_stats(kGold, rows) == Store_status::Ok;
    };
    state->Board = std::move(ranks);
    for (int i = 0; i < 3; ++i)
      limiters[i] = std::make_unique<Redis_rate_limiter>(
          *state->Pool, std::string("vs:limit:") + budgets[i].Name + ":", budgets[i].Per_second,
          budgets[i].Burst);
  }
  // The positions follow the order of `budgets`: ip, register, account.
  state->Limit = Limits{std::move(limiters[0]), std::move(limiters[1]), std::move(limiters[2])};
  return state;
}

}  // namespace vs_server
