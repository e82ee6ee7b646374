// Token buckets in Redis, so that every server process spends from one budget per client. Each
// bucket is a hash that expires once it would be full again, so idle keys do not pile up. While
// Redis does not answer, this process's own buckets stand in: the limit holds per process then.
#pragma once

#include "rate_limit.h"
#include "redis_client.h"

namespace vs_server {

class RedisRateLimiter : public Limiter {
 public:
  // `prefix` names this limit's keys, e.g. "vs:limit:ip:".
  RedisRateLimiter(RedisPool& pool, std::string prefix, double per_second, double burst);

  int64_t Take(const std::string& key, double now_seconds) override;
  int64_t Wait(const std::string& key, double now_seconds) override;

 private:
  int64_t Run(const std::string& key, double now, bool peek);

  RedisPool& pool_;
  std::string prefix_;
  double per_second_;
  double burst_;
  std::string expire_ms_;
  RateLimiter fallback_;
};

}  // namespace vs_server
