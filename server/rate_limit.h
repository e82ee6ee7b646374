// Token buckets keyed by client address or account. Time is passed in so tests can step it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vs_server {

class Limiter {
 public:
  virtual ~Limiter() = default;
  // 0 when the request may go ahead (a token is spent), otherwise the whole seconds to wait (>= 1).
  virtual int64_t Take(const std::string& key, double now_seconds) = 0;
  // What Take would answer, spending nothing.
  virtual int64_t Wait(const std::string& key, double now_seconds) = 0;
};

// The buckets of this process alone. The table is bounded: when full, buckets that have refilled
// completely (idle clients) go first.
class RateLimiter : public Limiter {
 public:
  // `per_second` tokens flow in, at most `burst` held; per_second <= 0 turns the limit off.
  RateLimiter(double per_second, double burst, size_t max_keys = 100000);

  int64_t Take(const std::string& key, double now_seconds) override;
  int64_t Wait(const std::string& key, double now_seconds) override;
  size_t Size() const;

 private:
  struct Bucket {
    double tokens = 0;
    double updated = 0;
  };
  void Evict(double now);
  int64_t SecondsFor(double tokens) const;

  double per_second_;
  double burst_;
  size_t max_keys_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace vs_server
