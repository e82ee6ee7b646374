// Number display: the short text of every amount on screen, the letter folding of the
// floating-number font, the integer score under which lifetime gold goes to the leaderboard, and
// the countdown and decimal texts several screens share. Pure functions without state; typical
// amounts come back in the string's inline buffer without touching the heap.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/big_number.h"

// The floating-number font draws A..J as the digits 0..9 followed by a point, and K..T as the
// digits 0..9 that follow a point.
inline constexpr std::string_view mapBeforeDot = "ABCDEFGHIJ";
inline constexpr std::string_view mapAfterDot = "KLMNOPQRST";

inline constexpr std::array<std::string_view, 8> kDefaultUnits = {"k", "M", "G", "T",
                                                                  "P", "E", "Z", "Y"};

struct NumberDisplay {
  std::span<const std::string_view> units = kDefaultUnits;  // 10^3, 10^6, ...; beyond: scientific
  char point = '.';
  std::string_view exponent_marker = "e";
};

// A limit of 0 or less still keeps a text within this many digits: far more than the 17 to 19 of
// any amount in play, while an amount such as 1e-2000000000 would otherwise be gigabytes of zeros.
inline constexpr int kMaxPlainDigits = 64;

// At most digit_limit significant digits (truncated; 0 or less means kMaxPlainDigits), trailing
// zeros of the fraction dropped, in unit form ("1.23k") or scientific notation ("1.2e+30") once
// the plain form would need more digits.
std::string FormatWithDigitLimit(const BigNumber& value, int digit_limit,
                                 const NumberDisplay& display = {});

// The amount text: the leading group of one to three digits plus two more ("12.34k"); below 1000
// the whole part, below 1 the full fraction (up to kMaxPlainDigits digits).
std::string BigNumber_change(const BigNumber& value);

// Folds the digits around the first point into the font's letters: "12.34k" becomes "1CN4k".
std::string SpecialNumberConversion(std::string_view text);

// Leaderboard score: five significant digits plus 100000 × exponent, saturated to the int range.
int Encry(const BigNumber& value);
BigNumber Uncry(int code);

std::string FloatToTime(float seconds);  // "M : SS"; exactly 0 gives ""
std::string FormatFloat(float value);    // two decimals, half to even, no trailing zeros
