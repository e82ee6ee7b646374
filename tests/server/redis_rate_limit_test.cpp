// The Redis token buckets: the same answers as the in-process ones, one budget shared by every
// limiter (process) that uses the same keys, and keys that expire once idle.
#include "redis_rate_limit.h"

#include <gtest/gtest.h>

#include "../support/redis_process.h"

namespace vs_server {
namespace {

using test_support::RedisProcess;

class RedisRateLimit : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = RedisProcess::Missing()) FAIL() << missing;
    ASSERT_TRUE(redis.running());
    std::string error;
    ASSERT_TRUE(ParseRedisUrl(redis.url(), address, error)) << error;
    pool = std::make_unique<RedisPool>(address, 500);
    other_pool = std::make_unique<RedisPool>(address, 500);
  }
  RedisProcess redis;
  RedisAddress address;
  std::unique_ptr<RedisPool> pool, other_pool;
};

TEST_F(RedisRateLimit, AnswersAsTheInProcessBucketDoes) {
  RateLimiter local(0.5, 2);
  RedisRateLimiter shared(*pool, "t:", 0.5, 2);
  const double times[] = {100, 100, 100, 101, 102, 102.5, 1000, 1000, 1000};
  for (double t : times) {
    EXPECT_EQ(shared.Wait("x", t), local.Wait("x", t)) << t;
    EXPECT_EQ(shared.Take("x", t), local.Take("x", t)) << t;
  }
  EXPECT_EQ(shared.Take("y", 1000), 0);  // keys do not share a bucket
}

TEST_F(RedisRateLimit, TwoProcessesSpendOneBudget) {
  RedisRateLimiter one(*pool, "t:", 1, 4);
  RedisRateLimiter two(*other_pool, "t:", 1, 4);
  int allowed = 0;
  for (int i = 0; i < 10; ++i) allowed += ((i % 2 ? one : two).Take("client", 50) == 0);
  EXPECT_EQ(allowed, 4);
  EXPECT_EQ(two.Take("client", 51), 0);  // one token back, whoever takes it
  EXPECT_EQ(one.Take("client", 51), 1);
  // Another limit's keys are its own budget.
  RedisRateLimiter register_limit(*pool, "r:", 1, 4);
  EXPECT_EQ(register_limit.Take("client", 51), 0);
}

TEST_F(RedisRateLimit, IdleBucketsExpire) {
  RedisRateLimiter fast(*pool, "t:", 100, 1);  // full again after 10 ms: kept about a second
  EXPECT_EQ(fast.Take("idle", 5), 0);
  RedisReply ttl = pool->Command({"PTTL", "t:idle"});
  ASSERT_FALSE(IsError(ttl));
  EXPECT_GT(ttl->integer, 0);
  EXPECT_LE(ttl->integer, 1010);
  RedisRateLimiter off(*pool, "t:", 0, 1);
  EXPECT_EQ(off.Take("never", 5), 0);
  RedisReply exists = pool->Command({"EXISTS", "t:never"});
  ASSERT_FALSE(IsError(exists));
  EXPECT_EQ(exists->integer, 0);
}

TEST_F(RedisRateLimit, WithoutRedisTheProcessStillLimits) {
  RedisRateLimiter limiter(*pool, "t:", 0.5, 2);
  redis.Stop();
  EXPECT_EQ(limiter.Take("x", 10), 0);
  EXPECT_EQ(limiter.Take("x", 10), 0);
  EXPECT_EQ(limiter.Take("x", 10), 2);
}

}  // namespace
}  // namespace vs_server
