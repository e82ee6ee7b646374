/*
 * Turns big numbers into short texts and integer scores. An amount is handled as a digit string
 * and a power of ten: FormatWithDigitLimit cuts the digits to a limit, drops trailing zeros and
 * lets one of two helpers write the plain or the unit form. BigNumber_change chooses that limit
 * from the size of the amount. The other functions are independent conversions for the font, the
 * score, times and decimals.
 */
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/float_text.h"

namespace {

void AppendInt(std::string& out, int64_t value) {
  // The longest int64_t text has 20 characters including the sign, so to_chars has room for any
  // value.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The value is digits times 10^e. For "1234", e = 2 writes 123400, e = -2 writes 12.34 and e = -6
// writes 0.001234.
void AppendPlain(std::string& out, std::string_view digits, int64_t e, char point) {
  const auto n = static_cast<int64_t>(digits.size());
  if (e >= 0) {
    out.append(digits).append(static_cast<size_t>(e), '0');
  } else if (-e >= n) {  // all digits after the point, behind 1 - e - n leading zeros
    out.append(1, '0').append(1, point).append(static_cast<size_t>(-e - n), '0').append(digits);
  } else {
    out.append(digits.substr(0, static_cast<size_t>(n + e))).append(1, point);
    out.append(digits.substr(static_cast<size_t>(n + e)));
  }
}

void AppendUnit(std::string& out, std::string_view digits, int64_t e,
                const NumberDisplay& display) {
  const int64_t p = e + static_cast<int64_t>(digits.size()) - 1;  // power of the leading digit
  // Each unit covers three powers, so eight units reach p = 26; p = 27 gives 9 and switches to
  // scientific form, as does anything below a thousand.
  if (p < 3 || p / 3 > static_cast<int64_t>(display.units.size())) {
    out.append(digits.substr(0, 1));
    if (digits.size() > 1) out.append(1, display.point).append(digits.substr(1));
    if (p != 0) {
      out.append(display.exponent_marker);
      if (p >= 1) out.append(1, '+');
      AppendInt(out, p);
    }
    return;
  }
  // One to three digits stand before the point: "12345" with e = 0 has p = 4, so lead is 2 and the
  // text is "12.345k".
  const auto lead = static_cast<size_t>(p % 3 + 1);
  if (digits.size() <= lead) {
    // Too few digits are padded with zeros: "5" with e = 5 becomes "500k".
    out.append(digits).append(lead - digits.size(), '0');
  } else {
    out.append(digits.substr(0, lead)).append(1, display.point).append(digits.substr(lead));
  }
  out.append(display.units[static_cast<size_t>(p / 3 - 1)]);
}

}  // namespace

std::string FormatWithDigitLimit(const BigNumber& value, int digit_limit,
                                 const NumberDisplay& display) {
  if (value.IsZero()) return "0";
  char stack[64];
  std::string heap;  // only for mantissas beyond the stack buffer
  // AbsDigits reports the full digit count even if the buffer was too small, which is how the need
  // for the heap copy is detected.
  const int count = value.AbsDigits(stack, sizeof stack);
  std::string_view digits(stack, static_cast<size_t>(count));
  if (count > static_cast<int>(sizeof stack)) {
    heap.resize(static_cast<size_t>(count));
    value.AbsDigits(heap.data(), count);
    digits = heap;
  }
  const int m = digit_limit > 0 ? digit_limit : kMaxPlainDigits;
  int64_t e = value.Exponent();
  // Digits are cut, not rounded, and e grows by the number removed: 123456 with a limit of 4
  // becomes "1234" with e = 2, printed as "123.4k".
  if (static_cast<int64_t>(digits.size()) > m) {
    e += static_cast<int64_t>(digits.size()) - m;
    digits = digits.substr(0, static_cast<size_t>(m));
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.remove_suffix(1);
    ++e;
  }
  const auto n = static_cast<int64_t>(digits.size());
  std::string out;
  if (value.Sign() < 0) out.append(1, '-');
  // Plain form is given up when filler zeros would break the limit. For 0.00123 the digits are
  // "123" and e is -5, so it needs 6 digits counting the leading zeros; a limit of 5 gives
  // "1.23e-3".
  if ((e > 0 && n + e > m) || (e <= -n && m < 1 - e)) {
    AppendUnit(out, digits, e, display);
  } else {
    AppendPlain(out, digits, e, display.point);
  }
  return out;
}

std::string BigNumber_change(const BigNumber& value) {
  // Characters of the mantissa text (a minus sign counts) plus the exponent.
  const int64_t d =
      (value.Sign() < 0 ? 1 : 0) + static_cast<int64_t>(value.Precision()) + value.Exponent();
  // For whole amounts d is the digit count, and m leaves two digits after the unit's point: 4, 5
  // and 6 digits give 3, 4 and 5, as in "1.23k", "12.34k" and "123.45k".
  const int64_t m = d <= 3 ? d : 3 + (d - 1) % 3;
  return FormatWithDigitLimit(value, static_cast<int>(std::max<int64_t>(m, 0)));
}

std::string SpecialNumberConversion(std::string_view text) {
  const size_t i = text.find('.');
  if (i == std::string_view::npos || i == 0 || i + 1 == text.size()) return std::string(text);
  // Characters below '0' wrap to huge unsigned values, so the single test against 9 rejects both
  // sides of the digit range.
  const auto digit = [&](size_t at) { return static_cast<size_t>(text[at] - '0'); };
  if (digit(i - 1) > 9 || digit(i + 1) > 9) return std::string(text);  // not a number text
  std::string out(text.substr(0, i - 1));
  out.append(1, mapBeforeDot[digit(i - 1)]).append(1, mapAfterDot[digit(i + 1)]);
  out.append(text.substr(i + 2));
  return out;
}

int Encry(const BigNumber& value) {
  BigNumber w = value.ToPrecision(5);
  w.DiscardDecimal();
  char digits[8];  // at most five after ToPrecision(5)
  int64_t mantissa = 0;
  std::from_chars(digits, digits + w.AbsDigits(digits, sizeof digits), mantissa);
  // Example: 1234500000 is 12345 times 10^5 and scores 12345 + 500000 = 512345, which Uncry splits
  // back into 12345 and 5. The sum is 64-bit, so large exponents reach the clamp without
  // overflowing.
  const int64_t code = w.Sign() * mantissa + 100000 * static_cast<int64_t>(w.Exponent());
  return static_cast<int>(
      std::clamp<int64_t>(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

BigNumber Uncry(int code) { return BigNumber::FromParts(code % 100000, code / 100000); }

std::string FloatToTime(float seconds) {
  if (seconds == 0.0f) return {};
  const double whole = std::floor(static_cast<double>(seconds));
  // NaN and out-of-range values are dealt with before the cast, whose result would otherwise be
  // undefined. 125.7 becomes 125 and prints "2 : 05".
  const int s = std::isnan(whole)
                    ? 0
                    : static_cast<int>(std::clamp<double>(whole, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
  char text[32];
  const int second = s % 60;
  std::snprintf(text, sizeof text, "%d : %s%02d", s / 60, second < 0 ? "-" : "", std::abs(second));
  return text;
}

std::string FormatFloat(float value) {
  // A float times 100 is exact in a double, so rint rounds the true value half to even;
  // adding 0.0 turns -0 into 0.
  const double rounded = std::rint(static_cast<double>(value) * 100.0) / 100.0 + 0.0;
  char text[64];
  if (std::fabs(rounded) >= 1e15) {  // no drone value gets here; keep the text short anyway
    return std::string(text, float_text::ToChars(text, text + sizeof text, rounded).ptr);
  }
  const char* end =
      float_text::ToChars(text, text + sizeof text, rounded, std::chars_format::fixed).ptr;
  std::string_view out(text, static_cast<size_t>(end - text));
  // Zeros are stripped only behind a point; otherwise 100 would shrink to 1.
  if (out.find('.') != std::string_view::npos) {
    while (out.back() == '0') out.remove_suffix(1);
    if (out.back() == '.') out.remove_suffix(1);
  }
  return std::string(out);
}
