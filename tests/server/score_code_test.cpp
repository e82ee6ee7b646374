/*
 * Checks ValidScoreCode against a table of boundary values, printing the code that fails.
 */
#include "score_code.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vs_server {
namespace {

TEST(ScoreCode, AcceptsExactlyTheCodesTheGameProduces) {
  struct Case {
    int64_t value;
    bool valid;
  };
  // From 100000 up the last five digits must reach 10000: 109999 ends in 09999 and is refused,
  // 110000 passes.
  const Case cases[] = {
      {0, true},          {99999, true},       {100000, false},    {109999, false},
      {110000, true},     {412345, true},      {499999, true},     {500000, false},
      {2147399999, true}, {2147409999, false}, {2147483647, true}, {2147483648LL, false},
      {-1, false},        {-110000, false},    {INT64_MAX, false}, {100010000, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidScoreCode(c.value), c.valid) << c.value;
}

}  // namespace
}  // namespace vs_server
