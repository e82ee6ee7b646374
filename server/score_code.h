// The game posts its gold as a score code: the whole amount below 100000, otherwise a five-digit
// mantissa (10000..99999) plus 100000 times the power of ten. Anything else was not made by the
// game and is refused.
#pragma once

#include <cstdint>

namespace vs_server {

bool ValidScoreCode(int64_t value);

}  // namespace vs_server
