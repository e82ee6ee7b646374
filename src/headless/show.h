// How the console writes the game's numbers: an amount digit for digit as mantissa and exponent
// ("12345e4"), a float with three decimals.
#pragma once

#include <cstdio>
#include <string>

#include "platform/big_number.h"

namespace headless {

inline std::string Exact(const BigNumber& v) {
  return v.MantissaText() + "e" + std::to_string(v.Exponent());
}

inline std::string Decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.3f", v == 0.f ? 0.f : v);  // no "-0.000"
  return buf;
}

}  // namespace headless
