/*
 * Checks a score code's range and mantissa: 1234567 passes, 1200567 fails.
 */
#include "score_code.h"

#include <limits>

namespace vs_server {

bool ValidScoreCode(int64_t value) {
  if (value < 0 || value > std::numeric_limits<int32_t>::max()) return false;
  if (value < 100000) return true;
  return value % 100000 >= 10000;
}

}  // namespace vs_server
