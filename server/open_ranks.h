// Where the leaderboard and the rate limits live: in this process, or in Redis with --redis so
// that several server processes share them.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "ranks.h"
#include "redis_client.h"
#include "routes.h"

namespace vs_server {

struct SharedState {
  std::unique_ptr<RedisPool> pool;  // only with --redis
  std::unique_ptr<Ranks> board;
  Limits limit;
};

// Null with a message in `error` when Redis was asked for and does not answer. Redis ranks
// rebuild from `store` when they find themselves stale.
std::unique_ptr<SharedState> OpenRanks(const Options& options, Store& store, std::string& error);

}  // namespace vs_server
