// Amounts that enter from outside (the save file's digit and exponent pairs, the console, the
// content file) all pass through this one reader with one set of bounds, so that no such amount
// can make the arithmetic or the display text grow without limit, and every amount the game
// accepts it can also write and read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/big_number.h"

namespace amount_reader {

// The most digits an amount may have, counted in its mantissa and in its precision (a zero held
// at exponent e <= 0 counts 1 - e). Play holds amounts at 17 digits (a double) or 19 (an int64),
// and arithmetic never carries more digits than its operands. Sums of 2000 digits still cost
// little more than those of 17, while the cost grows with the square of the digits beyond (a zero
// held at 100001 digits made play a hundred times slower). It is also the mantissa limit that
// saves were always read with, so every save that loaded before still loads.
inline constexpr int kMaxDigits = 2000;

// Decimal text such as "1234", "-12.5", "1.5e30" (see BigNumber::Parse). Nothing when the text is
// no amount or out of bounds, with the reason in `error`. The digits are counted before any
// conversion, so an over-long text costs only the look at it.
std::optional<BigNumber> FromText(std::string_view text, std::string& error);

// Mantissa digits (optionally signed) and an exponent, as the save file stores an amount.
std::optional<BigNumber> FromParts(std::string_view digits, int64_t exponent, std::string& error);

// Whether an amount made elsewhere is within the bounds; the reason in `error` when it is not.
bool InBounds(const BigNumber& value, std::string& error);

}  // namespace amount_reader
