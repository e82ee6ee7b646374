/*
 * Refills buckets without a timer: Take and Wait work out the tokens gained since a bucket's last
 * update from the time they are given. A bucket appears at a key's first Take and leaves through
 * Evict once the table is full.
 */
#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace vs_server {

RateLimiter::RateLimiter(double per_second, double burst, size_t max_keys)
    : per_second_(per_second),
      burst_(std::max(burst, 1.0)),
      max_keys_(std::max<size_t>(max_keys, 1)) {}

int64_t RateLimiter::Take(const std::string& key, double now) {
  if (per_second_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(key);
  if (found == buckets_.end()) {
    if (buckets_.size() >= max_keys_) Evict(now);
    found = buckets_.emplace(key, Bucket{burst_, now}).first;
  }
  Bucket& bucket = found->second;
  // A refused call stores its refill too, so asking again does not lengthen the wait.
  bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.updated) * per_second_);
  bucket.updated = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  return SecondsFor(bucket.tokens);
}

int64_t RateLimiter::Wait(const std::string& key, double now) {
  if (per_second_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(key);
  // An unseen key would start with burst_ tokens, which is at least 1.
  if (found == buckets_.end()) return 0;
  double tokens =
      std::min(burst_, found->second.tokens + (now - found->second.updated) * per_second_);
  return tokens >= 1 ? 0 : SecondsFor(tokens);
}

// With 0.25 tokens and 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
int64_t RateLimiter::SecondsFor(double tokens) const {
  double wait = (1 - tokens) / per_second_;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(wait)));
}

size_t RateLimiter::Size() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimiter::Evict(double now) {
  // A bucket that would be full again holds no state worth keeping.
  std::erase_if(buckets_, [&](const auto& item) {
    return item.second.tokens + (now - item.second.updated) * per_second_ >= burst_;
  });
  // With max_keys 100, the loop below stops at 50 entries.
  if (buckets_.size() < max_keys_) return;
  // Still full of busy clients: drop half rather than grow without bound.
  for (auto it = buckets_.begin(); it != buckets_.end() && buckets_.size() >= max_keys_ / 2 + 1;)
    it = buckets_.erase(it);
}

}  // namespace vs_server
