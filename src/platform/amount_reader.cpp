/*
 * Turns text or a digits-and-exponent pair into a BigNumber, checking its size twice. The raw
 * digits are counted first, so an over-long input is never converted; the converted value then
 * passes InBounds, since few digits can still give a large precision. A refusal returns nothing
 * and sets error, while success leaves error as it was.
 */
#include "platform/amount_reader.h"

#include <algorithm>
#include <limits>

namespace amount_reader {

namespace {

std::string TooManyDigits(int64_t count) {
  return "amount has too many digits (" + std::to_string(count) + ", max " +
         std::to_string(kMaxDigits) + ")";
}

// Digits of the mantissa part of a decimal text: everything before an exponent marker.
int64_t MantissaDigits(std::string_view text) {
  // With no exponent marker, find_first_of gives npos and substr keeps the whole text. 1.5e30
  // counts 2 digits; leading zeros count too.
  const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
  return std::count_if(mantissa.begin(), mantissa.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool InBounds(const BigNumber& value, std::string& error) {
  // Precision() saturates at INT_MAX, which is past the limit anyway.
  if (value.Precision() <= kMaxDigits) return true;
  error = "amount is held at too many digits (precision " + std::to_string(value.Precision()) +
          ", max " + std::to_string(kMaxDigits) + ")";
  return false;
}

std::optional<BigNumber> FromText(std::string_view text, std::string& error) {
  if (const int64_t digits = MantissaDigits(text); digits > kMaxDigits) {
    error = TooManyDigits(digits);
    return std::nullopt;
  }
  std::optional<BigNumber> value = BigNumber::Parse(text);
  if (!value) {
    error = "not a decimal amount with a 32-bit exponent (such as 1.5e30)";
    return std::nullopt;
  }
  // A zero can pass the first count and fail here: 0e-5000 has one mantissa digit but precision
  // 5001.
  if (!InBounds(*value, error)) return std::nullopt;
  return value;
}

std::optional<BigNumber> FromParts(std::string_view digits, int64_t exponent, std::string& error) {
  // Must come before the cast below, which would wrap 2147483648 to a negative exponent.
  if (exponent < std::numeric_limits<int32_t>::min() ||
      exponent > std::numeric_limits<int32_t>::max()) {
    error = "amount exponent " + std::to_string(exponent) + " is beyond 32 bits";
    return std::nullopt;
  }
  // 0 or 1, so that -125 counts as 3 digits.
  const size_t sign = !digits.empty() && (digits.front() == '-' || digits.front() == '+');
  if (digits.size() - sign > size_t(kMaxDigits)) {
    error = TooManyDigits(int64_t(digits.size() - sign));
    return std::nullopt;
  }
  std::optional<BigNumber> value = BigNumber::FromParts(digits, static_cast<int32_t>(exponent));
  if (!value) {
    error = "amount digits are not a signed run of decimal digits";
    return std::nullopt;
  }
  if (!InBounds(*value, error)) return std::nullopt;
  return value;
}

}  // namespace amount_reader
