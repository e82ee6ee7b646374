#include "platform/float_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/assert.h"

namespace float_text {
namespace {

std::to_chars_result TooLarge(char* last) { return {last, std::errc::value_too_large}; }

std::to_chars_result Put(char* first, char* last, const char* text, size_t n) {
  if (n > size_t(last - first)) return TooLarge(last);
  std::memcpy(first, text, n);
  return {first + n, std::errc()};
}

std::to_chars_result NonFinite(char* first, char* last, double value) {
  const bool negative = std::signbit(value);
  const char* text = std::isnan(value) ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
  return Put(first, last, text, std::strlen(text));
}

// Writes "e" and the exponent, with a sign and at least `width` digits; returns the end. Done by
// hand: printf is the slow part of every conversion here.
char* PutExponent(char* p, int e, bool plus, int width) {
  *p++ = 'e';
  if (e < 0) *p++ = '-';
  if (e >= 0 && plus) *p++ = '+';
  unsigned magnitude = e < 0 ? 0u - unsigned(e) : unsigned(e);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

// A positive decimal: digits d[0..n) (no trailing zeros) times 10^(exp - n + 1).
struct Decimal {
  char d[20];
  int n = 0;
  int exp = 0;
};

// Reads "d.ddde+XX" as printf's %e writes it.
Decimal FromScientificText(const char* text) {
  Decimal r;
  const char* p = text;
  for (; *p != 'e'; p++) {
    if (*p >= '0' && *p <= '9') r.d[r.n++] = *p;
  }
  r.exp = std::atoi(p + 1);
  while (r.n > 1 && r.d[r.n - 1] == '0') r.n--;
  return r;
}

// Whether the decimal, read as T, is exactly `value`; `below` tells whether it read as less.
template <typename T>
bool ReadsBack(const Decimal& dec, T value, bool& below) {
  char text[40];
  std::memcpy(text, dec.d, size_t(dec.n));
  *PutExponent(text + dec.n, dec.exp - dec.n + 1, false, 1) = '\0';
  T back;
  if constexpr (std::is_same_v<T, float>) {
    back = std::strtof(text, nullptr);
  } else {
    back = std::strtod(text, nullptr);
  }
  below = back < value;
  return back == value;
}

// The decimal of n digits one unit in the last place above `dec`.
Decimal NextUp(Decimal dec, int n) {
  while (dec.n < n) dec.d[dec.n++] = '0';
  int i = n - 1;
  for (; i >= 0 && dec.d[i] == '9'; i--) dec.d[i] = '0';
  if (i >= 0) {
    dec.d[i]++;
  } else {
    dec.d[0] = '1';
    dec.exp++;
  }
  while (dec.n > 1 && dec.d[dec.n - 1] == '0') dec.n--;
  return dec;
}

// The fewest digits that read back as `value` (finite, above zero), the nearest such on a choice.
template <typename T>
Decimal Shortest(T value) {
  constexpr int kMostDigits = std::numeric_limits<T>::max_digits10;
  Decimal dec;
  for (int n = 1; n <= kMostDigits; n++) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", n - 1, double(value));
    dec = FromScientificText(text);
    bool below = false;
    if (ReadsBack(dec, value, below)) return dec;
    // Just above a power of two the values lie closer together below than above: the nearest
    // decimal may miss from below while the next one up still reads back.
    if (below) {
      const Decimal up = NextUp(dec, n);
      if (ReadsBack(up, value, below)) return up;
    }
  }
  return dec;  // max_digits10 digits always read back
}

size_t ScientificLength(const Decimal& dec) {
  const int e = std::abs(dec.exp);
  return size_t(dec.n) + (dec.n > 1 ? 1 : 0) + 2 + (e >= 100 ? 3 : 2);
}

std::to_chars_result WriteScientific(char* first, char* last, const Decimal& dec) {
  if (ScientificLength(dec) > size_t(last - first)) return TooLarge(last);
  char* p = first;
  *p++ = dec.d[0];
  if (dec.n > 1) {
    *p++ = '.';
    std::memcpy(p, dec.d + 1, size_t(dec.n - 1));
    p += dec.n - 1;
  }
  return {PutExponent(p, dec.exp, true, 2), std::errc()};
}

bool Whole(const Decimal& dec) { return dec.exp >= dec.n - 1; }

// A whole number's fixed text is its exact value, as printf's %.0f gives it.
int WholeText(double value, char (&text)[320]) {
  return std::snprintf(text, sizeof text, "%.0f", value);
}

size_t FixedLength(const Decimal& dec) {
  if (dec.exp >= 0) return size_t(dec.n) + 1;  // not whole: the point falls inside the digits
  return size_t(2 - dec.exp - 1 + dec.n);
}

std::to_chars_result WriteFixed(char* first, char* last, const Decimal& dec) {
  if (FixedLength(dec) > size_t(last - first)) return TooLarge(last);
  char* p = first;
  if (dec.exp >= 0) {
    std::memcpy(p, dec.d, size_t(dec.exp + 1));
    p += dec.exp + 1;
    *p++ = '.';
    std::memcpy(p, dec.d + dec.exp + 1, size_t(dec.n - dec.exp - 1));
    p += dec.n - dec.exp - 1;
  } else {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', size_t(-dec.exp - 1));
    p += -dec.exp - 1;
    std::memcpy(p, dec.d, size_t(dec.n));
    p += dec.n;
  }
  return {p, std::errc()};
}

// `plain`: the shorter of fixed and scientific; otherwise the one `format` names.
template <typename T>
std::to_chars_result WriteShortest(char* first, char* last, T value, bool plain,
                                   std::chars_format format) {
  VS_ASSERT(plain || format == std::chars_format::fixed || format == std::chars_format::scientific);
  if (!std::isfinite(value)) return NonFinite(first, last, double(value));
  char* p = first;
  if (std::signbit(value)) {
    if (p == last) return TooLarge(last);
    *p++ = '-';
    value = -value;
  }
  if (value == 0) {
    const bool scientific = !plain && format == std::chars_format::scientific;
    return scientific ? Put(p, last, "0e+00", 5) : Put(p, last, "0", 1);
  }
  const Decimal dec = Shortest(value);
  bool fixed = !plain && format == std::chars_format::fixed;
  char whole[320];
  int whole_length = 0;
  if (plain || fixed) {
    if (Whole(dec)) whole_length = WholeText(double(value), whole);
    const size_t fixed_length = Whole(dec) ? size_t(whole_length) : FixedLength(dec);
    if (plain) fixed = fixed_length <= ScientificLength(dec);
  }
  if (!fixed) return WriteScientific(p, last, dec);
  if (Whole(dec)) return Put(p, last, whole, size_t(whole_length));
  return WriteFixed(p, last, dec);
}

template <typename T>
std::to_chars_result WritePrecise(char* first, char* last, T value, std::chars_format format,
                                  int precision) {
  if (!std::isfinite(value)) return NonFinite(first, last, double(value));
  VS_ASSERT(format == std::chars_format::fixed || format == std::chars_format::scientific);
  const bool fixed = format == std::chars_format::fixed;
  if (precision < 0) precision = 6;  // as printf takes a negative precision
  // Past these many digits the exact text of any double has only zeros: after the point in
  // fixed notation (1074 at most), among the significant digits in scientific (767 at most).
  const int shown = std::min(precision, fixed ? 1100 : 800);
  char text[1420];
  const int n = std::snprintf(text, sizeof text, fixed ? "%.*f" : "%.*e", shown, double(value));
  const size_t zeros = size_t(precision - shown);
  if (size_t(n) + zeros > size_t(last - first)) return TooLarge(last);
  // The zeros go at the end of fixed text and before the exponent of scientific text.
  const size_t head = fixed ? size_t(n) : size_t(std::strchr(text, 'e') - text);
  std::memcpy(first, text, head);
  std::memset(first + head, '0', zeros);
  std::memcpy(first + head + zeros, text + head, size_t(n) - head);
  return {first + n + zeros, std::errc()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any case.
bool StartsWith(const char* p, const char* last, const char* word) {
  for (; *word; word++, p++) {
    if (p == last || Lower(*p) != *word) return false;
  }
  return true;
}

// "inf", "infinity" or "nan", "nan(chars)" after an optional sign.
template <typename T>
std::from_chars_result ReadSpecial(const char* first, const char* p, const char* last,
                                   bool negative, T& value) {
  if (StartsWith(p, last, "inf")) {
    p += 3;
    if (StartsWith(p, last, "inity")) p += 5;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (StartsWith(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) {
        q++;
      }
      if (q != last && *q == ')') p = q + 1;
    }
    value = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
    return {p, std::errc()};
  }
  return {first, std::errc::invalid_argument};
}

template <typename T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) p++;
  if (p != last && (Lower(*p) == 'i' || Lower(*p) == 'n')) {
    return ReadSpecial(first, p, last, negative, value);
  }
  // The significant digits, kept up to a bound past which no double or float can tell them
  // apart; a nonzero digit beyond it is kept as one trailing '1' so that rounding stays exact.
  constexpr int kKept = 800;
  char text[kKept + 32];
  int kept = 0;
  bool any_digit = false, nonzero = false, sticky = false;
  int64_t exp = 0;  // the kept digits, read as an integer, times 10^exp
  auto take = [&](char c, bool fraction) {
    any_digit = true;
    if (!nonzero && c == '0') {
      if (fraction) exp--;
      return;
    }
    nonzero = true;
    if (kept < kKept) {
      text[kept++] = c;
      if (fraction) exp--;
    } else {
      if (!fraction) exp++;
      if (c != '0') sticky = true;
    }
  };
  for (; p != last && IsDigit(*p); p++) take(*p, false);
  if (p != last && *p == '.') {
    for (p++; p != last && IsDigit(*p); p++) take(*p, true);
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool exp_negative = q != last && *q == '-';
    if (q != last && (*q == '-' || *q == '+')) q++;
    if (q != last && IsDigit(*q)) {
      int64_t e = 0;
      for (; q != last && IsDigit(*q); q++) e = std::min<int64_t>(e * 10 + (*q - '0'), 1000000000);
      exp += exp_negative ? -e : e;
      p = q;
    }
  }
  if (!nonzero) {
    value = negative ? -T(0) : T(0);
    return {p, std::errc()};
  }
  if (sticky) {
    text[kept++] = '1';
    exp--;
  }
  // Far beyond the range either way the result is the same infinity or zero.
  exp = std::clamp<int64_t>(exp, -99999, 99999);
  *PutExponent(text + kept, int(exp), false, 1) = '\0';
  T result;
  if constexpr (std::is_same_v<T, float>) {
    result = std::strtof(text, nullptr);
  } else {
    result = std::strtod(text, nullptr);
  }
  if (std::isinf(result) || result == 0) return {p, std::errc::result_out_of_range};
  value = negative ? -result : result;
  return {p, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
  return WriteShortest(first, last, value, true, std::chars_format::general);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return WriteShortest(first, last, value, true, std::chars_format::general);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return WriteShortest(first, last, value, false, format);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return WriteShortest(first, last, value, false, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
  return WritePrecise(first, last, value, format, precision);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format,
                             int precision) {
  return WritePrecise(first, last, value, format, precision);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Read(first, last, value);
}

}  // namespace float_text
