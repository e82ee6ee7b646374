#include "redis_rate_limit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vs_server {

namespace {

// ARGV: tokens per second, burst, now (seconds), expiry (ms), and "peek" to spend nothing.
// Answers the seconds to wait, 0 when a token was (or would be) spent. A clock behind the
// bucket's (another process's) counts as no time passed.
RedisScript bucket_script(R"(
local rate, burst, now = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
local held = redis.call('HMGET', KEYS[1], 't', 'u')
local tokens, updated = tonumber(held[1]) or burst, tonumber(held[2]) or now
if now > updated then tokens = math.min(burst, tokens + (now - updated) * rate) else now = updated end
local wait = 0
if tokens < 1 then wait = math.max(1, math.ceil((1 - tokens) / rate)) end
if ARGV[5] == 'peek' then return wait end
if wait == 0 then tokens = tokens - 1 end
redis.call('HSET', KEYS[1], 't', string.format('%.17g', tokens), 'u', string.format('%.17g', now))
redis.call('PEXPIRE', KEYS[1], ARGV[4])
return wait
)");

std::string Exact(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

}  // namespace

RedisRateLimiter::RedisRateLimiter(RedisPool& pool, std::string prefix, double per_second,
                                   double burst)
    : pool_(pool),
      prefix_(std::move(prefix)),
      per_second_(per_second),
      burst_(std::max(burst, 1.0)),
      fallback_(per_second, burst) {
  // A bucket untouched this long is full again, the same as no bucket at all.
  double full_after = per_second_ > 0 ? burst_ / per_second_ : 0;
  expire_ms_ = std::to_string(static_cast<int64_t>(std::ceil((full_after + 1) * 1000)));
}

int64_t RedisRateLimiter::Take(const std::string& key, double now) { return Run(key, now, false); }

int64_t RedisRateLimiter::Wait(const std::string& key, double now) { return Run(key, now, true); }

int64_t RedisRateLimiter::Run(const std::string& key, double now, bool peek) {
  if (per_second_ <= 0) return 0;
  RedisReply reply =
      pool_.Run(bucket_script, {prefix_ + key},
                {Exact(per_second_), Exact(burst_), Exact(now), expire_ms_, peek ? "peek" : ""});
  if (!IsError(reply) && reply->type == REDIS_REPLY_INTEGER) return reply->integer;
  return peek ? fallback_.Wait(key, now) : fallback_.Take(key, now);
}

}  // namespace vs_server
