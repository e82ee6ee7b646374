// BigNumber: the signed decimal amount (mantissa × 10^exponent) behind every gold, ruby, health,
// damage, price and power value. Each value carries a precision, the digit count of its mantissa
// with trailing zeros, and arithmetic keeps the larger operand precision, truncating toward zero.
// The balance tables depend on exactly these rules, so nothing here ever rounds.
//
// A zero result "held at p digits" is stored with exponent 1 - p, so that it has precision p.
//
// Mantissas of up to 38 digits live inline in a 128-bit integer, and operations whose
// intermediates fit there stay off the heap (all of them on 17-digit amounts). Anything larger
// falls back to Boost.Multiprecision's cpp_int.
//
// Exponents are 32-bit. A result whose exponent would leave that range is saturated to the nearest
// limit (keeping its mantissa); play never gets near it.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class BigNumber {
 public:
  BigNumber() = default;
  BigNumber(int value) : BigNumber(static_cast<int64_t>(value)) {}
  BigNumber(int64_t value);
  // The value's text at 17 (double) or 9 (float) significant digits, taken exactly:
  // BigNumber(1.055) is 1.0549999999999999, BigNumber(1.2f) is 1.20000005. NaN and infinities
  // give zero held at that precision (and assert in debug builds).
  explicit BigNumber(double value);
  explicit BigNumber(float value);

  // Exactly mantissa × 10^exponent. The text form takes an optional sign and base-10 digits; any
  // other text gives nullopt so a loader can tell a bad record from a zero.
  static BigNumber FromParts(int64_t mantissa, int32_t exponent);
  static std::optional<BigNumber> FromParts(std::string_view mantissa_digits, int32_t exponent);
  // Decimal text such as "1234", "-12.5", "1.5e30", "1E-3", ".5"; digits are kept as written, so
  // "1.50" has precision 3. Junk, empty text and exponents beyond 32 bits give nullopt.
  static std::optional<BigNumber> Parse(std::string_view text);

  BigNumber(const BigNumber& other)
      : small_(other.small_), exponent_(other.exponent_), digits_(other.digits_) {
    if (other.big_) big_ = CloneBig(*other.big_);
  }
  BigNumber(BigNumber&& other) noexcept
      : small_(other.small_),
        big_(std::exchange(other.big_, nullptr)),
        exponent_(other.exponent_),
        digits_(other.digits_) {
    if (big_) other.digits_ = 1;  // leaves a valid zero behind
  }
  BigNumber& operator=(BigNumber other) noexcept {
    std::swap(small_, other.small_);
    std::swap(big_, other.big_);
    std::swap(exponent_, other.exponent_);
    std::swap(digits_, other.digits_);
    return *this;
  }
  ~BigNumber() {
    if (big_) FreeBig(big_);
  }

  // Digits of the mantissa, trailing zeros included; a zero with exponent e <= 0 counts 1 - e.
  int Precision() const;
  // Held at exactly n >= 1 significant digits: truncated toward zero, or zeros appended.
  BigNumber ToPrecision(int n) const;
  // Drops the fraction (toward zero) when the exponent is negative; the exponent becomes 0.
  void DiscardDecimal();

  bool IsZero() const { return !big_ && small_ == 0; }
  int Sign() const;
  int32_t Exponent() const { return exponent_; }
  std::string MantissaText() const;  // "-" for negatives, "0" for zero, no leading zeros
  // Writes the digits of |mantissa| to out when they fit in capacity and returns their count
  // either way, so display code can use a stack buffer ("0" for zero).
  int AbsDigits(char* out, int capacity) const;
  float ToFloat() const;
  double ToDouble() const;

  BigNumber operator-() const;
  friend BigNumber operator+(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator-(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator*(const BigNumber& a, const BigNumber& b);
  // A zero divisor is a bug: it asserts in debug builds and gives zero held at the larger
  // precision in release builds.
  friend BigNumber operator/(const BigNumber& a, const BigNumber& b);
  BigNumber& operator+=(const BigNumber& b) { return *this = *this + b; }
  BigNumber& operator-=(const BigNumber& b) { return *this = *this - b; }
  BigNumber& operator*=(const BigNumber& b) { return *this = *this * b; }
  BigNumber& operator/=(const BigNumber& b) { return *this = *this / b; }

  // Exact by value: 1.5 == 1.50 and 1000 == 1e3.
  friend bool operator==(const BigNumber& a, const BigNumber& b) { return Compare(a, b) == 0; }
  // The same mantissa, exponent and precision, so interchangeable in every operation: 1.5 and
  // 1.50 are equal but not identical.
  friend bool Identical(const BigNumber& a, const BigNumber& b) {
    if (a.exponent_ != b.exponent_ || a.digits_ != b.digits_) return false;
    return a.big_ || b.big_ ? Compare(a, b) == 0 : a.small_ == b.small_;
  }
  friend std::weak_ordering operator<=>(const BigNumber& a, const BigNumber& b) {
    return Compare(a, b) <=> 0;
  }

  // The same operations computed on arbitrary-size integers only. The fast path defers to these
  // when a mantissa outgrows 128 bits; tests compare both paths on random operands.
  struct WidePath {
    static BigNumber Add(const BigNumber& a, const BigNumber& b);
    static BigNumber Subtract(const BigNumber& a, const BigNumber& b);
    static BigNumber Multiply(const BigNumber& a, const BigNumber& b);
    static BigNumber Divide(const BigNumber& a, const BigNumber& b);
    static int Compare(const BigNumber& a, const BigNumber& b);
    static BigNumber ToPrecision(const BigNumber& v, int n);
  };

 private:
  struct Big;   // the cpp_int mantissa, defined where it is used
  struct Impl;  // the operations, with access to the representation

  static int Compare(const BigNumber& a, const BigNumber& b);
  static Big* CloneBig(const Big& big);
  static void FreeBig(Big* big);

  __int128 small_ = 0;  // the mantissa while it has at most 38 digits
  Big* big_ = nullptr;  // the mantissa once it has more; never zero
  int32_t exponent_ = 0;
  int32_t digits_ = 1;  // digits of |mantissa|, 1 for zero
};
