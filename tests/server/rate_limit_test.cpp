#include "rate_limit.h"

#include <gtest/gtest.h>

namespace vs_server {

namespace {

TEST(RateLimit, BurstThenRefillWithRetryAfter) {
  RateLimiter limiter(0.5, 2);  // one token every two seconds, two at most
  EXPECT_EQ(limiter.Take("x", 100), 0);
  EXPECT_EQ(limiter.Take("x", 100), 0);
  EXPECT_EQ(limiter.Take("x", 100), 2);
  EXPECT_EQ(limiter.Take("x", 101), 1);  // half a token already back
  EXPECT_EQ(limiter.Take("x", 102), 0);
  EXPECT_EQ(limiter.Take("y", 102), 0);  // keys do not share a bucket
  // Long idle time refills only up to the burst.
  EXPECT_EQ(limiter.Take("x", 1000), 0);
  EXPECT_EQ(limiter.Take("x", 1000), 0);
  EXPECT_GE(limiter.Take("x", 1000), 1);
}

TEST(RateLimit, WaitTellsWithoutSpending) {
  RateLimiter limiter(0.5, 1);
  EXPECT_EQ(limiter.Wait("x", 100), 0);
  EXPECT_EQ(limiter.Wait("x", 100), 0);
  EXPECT_EQ(limiter.Take("x", 100), 0);
  EXPECT_EQ(limiter.Wait("x", 100), 2);
  EXPECT_EQ(limiter.Wait("x", 101), 1);
  EXPECT_EQ(limiter.Take("x", 102), 0);
}

TEST(RateLimit, RetryAfterIsAtLeastOneSecond) {
  RateLimiter fast(100, 1);
  EXPECT_EQ(fast.Take("x", 0), 0);
  EXPECT_EQ(fast.Take("x", 0), 1);
}

TEST(RateLimit, ZeroRateIsOff) {
  RateLimiter off(0, 1);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(off.Take("x", 0), 0);
  EXPECT_EQ(off.Size(), 0u);
}

TEST(RateLimit, TableStaysBounded) {
  RateLimiter limiter(1, 1, 8);
  for (int i = 0; i < 100; ++i) limiter.Take("busy" + std::to_string(i), 0);
  EXPECT_LE(limiter.Size(), 8u);
  // Idle buckets are dropped before busy ones.
  RateLimiter keeps(1, 1, 4);
  keeps.Take("old", 0);
  for (int i = 0; i < 3; ++i) keeps.Take("new" + std::to_string(i), 9);
  keeps.Take("newest", 9.5);
  EXPECT_EQ(keeps.Take("new0", 9.5), 1);  // still remembered, still empty
}

}  // namespace
}  // namespace vs_server
