/*
 * Decimal arithmetic on a mantissa and a power of ten. Add, subtract, multiply and divide take the
 * larger operand precision p, work on integers, and let Hold or HoldWide cut or pad the result to
 * p digits. When an operand or an intermediate might not fit 128 bits, the same rules run on
 * cpp_int, and FromWide moves short results back inline. Stored digit counts drive precision,
 * alignment and comparison, so a mantissa must not change without its count.
 */
#include "platform/big_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

// GCC 12 misreads cpp_int's inline limb storage as uninitialized once it is inlined; clang has
// no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/multiprecision/cpp_int.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "platform/assert.h"
#include "platform/float_text.h"

using boost::multiprecision::cpp_int;

// The header only declares this type, so copying and freeing a heap mantissa must go through
// CloneBig and FreeBig below.
struct BigNumber::Big {
  cpp_int value;
};

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int kSmallDigits = 38;  // every 38-digit mantissa fits a signed 128-bit integer

// Runs to 10^38 inclusive, because DigitCount reads kPow10[38] for a 127-bit value.
constexpr std::array<u128, kSmallDigits + 1> kPow10 = [] {
  std::array<u128, kSmallDigits + 1> table{};
  table[0] = 1;
  for (size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
  return table;
}();

// Negating after the cast to unsigned is defined even for the lowest i128, where a signed negation
// would overflow.
u128 Magnitude(i128 x) { return x < 0 ? -static_cast<u128>(x) : static_cast<u128>(x); }
i128 WithSign(u128 magnitude, bool negative) {
  return negative ? -static_cast<i128>(magnitude) : static_cast<i128>(magnitude);
}

// x < 10^38.
int DigitCount(u128 x) {
  if (x == 0) return 1;
  const uint64_t hi = static_cast<uint64_t>(x >> 64);
  const int bits = hi ? 128 - __builtin_clzll(hi) : 64 - __builtin_clzll(static_cast<uint64_t>(x));
  const int t = (bits * 1233) >> 12;  // about bits * log10(2): x has t or t + 1 digits
  // An exact compare settles the estimate: 999 and 1000 both have 10 bits and t = 3, but only 1000
  // reaches kPow10[3], giving 3 and 4 digits.
  return t + (x >= kPow10[t]);
}

// Truncates toward zero. 64-bit division where it suffices: 128-bit division is a slow call.
i128 DivPow10(i128 m, int64_t k) {
  if (k == 0) return m;
  if (k > kSmallDigits) return 0;
  const u128 magnitude = Magnitude(m);
  // 10^19 is the largest power of ten that fits 64 bits, hence k < 20. Working on the magnitude
  // makes -129 with k = 1 become -12.
  const u128 q = (magnitude >> 64) == 0 && k < 20
                     ? static_cast<uint64_t>(magnitude) / static_cast<uint64_t>(kPow10[k])
                     : magnitude / kPow10[k];
  return WithSign(q, m < 0);
}

// Writes exactly count = DigitCount(x) digits; x < 10^38.
void WriteDigits(u128 x, char* out, int count) {
  constexpr uint64_t kChunk = 10'000'000'000'000'000'000ull;  // 10^19
  int end = count;
  if (x >= kChunk) {  // one 128-bit division, then 64-bit digit loops
    // The low chunk writes all 19 digits, inner zeros included. With x < 10^38 the quotient is
    // below 10^19, so the later 64-bit cast loses nothing.
    uint64_t low = static_cast<uint64_t>(x % kChunk);
    x /= kChunk;
    for (int i = 0; i < 19; ++i, low /= 10) out[--end] = static_cast<char>('0' + low % 10);
  }
  for (auto rest = static_cast<uint64_t>(x); end > 0; rest /= 10) {
    out[--end] = static_cast<char>('0' + rest % 10);
  }
}

int32_t SaturateExponent(int64_t e) {
  return static_cast<int32_t>(std::clamp<int64_t>(e, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

cpp_int ToWide(i128 x) {
  const u128 magnitude = Magnitude(x);
  cpp_int r = static_cast<uint64_t>(magnitude >> 64);
  r <<= 64;
  r |= static_cast<uint64_t>(magnitude);
  return x < 0 ? cpp_int(-r) : r;
}

// Keeps just the low 128 bits of |x|, so x must have at most 38 digits.
i128 ToSmall(const cpp_int& x) {
  const cpp_int magnitude = abs(x);
  const auto low = static_cast<uint64_t>(magnitude & std::numeric_limits<uint64_t>::max());
  const auto high = static_cast<uint64_t>(magnitude >> 64);
  return WithSign((static_cast<u128>(high) << 64) | low, x.sign() < 0);
}

// Powers of ten up to this many digits are built once; larger ones only by exceptional values.
constexpr int64_t kCachedPow10 = 256;

// Needs k >= 0. The reference points into the table or, past 256, into the caller's scratch, which
// must therefore outlive its use.
const cpp_int& Pow10Wide(int64_t k, cpp_int& scratch) {
  static const std::vector<cpp_int> table = [] {
    std::vector<cpp_int> t(kCachedPow10 + 1);
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  if (k <= kCachedPow10) return table[static_cast<size_t>(k)];
  scratch = boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(k));
  return scratch;
}

cpp_int MulPow10Wide(const cpp_int& m, int64_t k) {
  cpp_int scratch;
  return m * Pow10Wide(k, scratch);
}

cpp_int DivPow10Wide(const cpp_int& m, int64_t k) {  // cpp_int division truncates toward zero
  cpp_int scratch;
  return m / Pow10Wide(k, scratch);
}

// Starts from a lower bound taken from the bit count and steps up. For 1000, bits - 1 = 9 gives d
// = 2 + 1 = 3; 1000 >= 10^3 raises it to 4, and 10^4 ends the loop.
int64_t WideDigitCount(const cpp_int& m) {
  if (m.is_zero()) return 1;
  const cpp_int magnitude = abs(m);
  const auto bits = static_cast<int64_t>(boost::multiprecision::msb(magnitude)) + 1;
  // 10^(d-1) <= 2^(bits-1) <= magnitude, so d is a lower bound on the digit count.
  auto d = static_cast<int64_t>(static_cast<double>(bits - 1) * 0.30102999566398120) + 1;
  cpp_int scratch;
  while (magnitude >= Pow10Wide(d, scratch)) ++d;
  return d;
}

}  // namespace

struct BigNumber::Impl {
  static BigNumber Small(i128 m, int64_t e, int digits) {
    BigNumber r;
    r.small_ = m;
    r.exponent_ = SaturateExponent(e);
    r.digits_ = digits;
    return r;
  }

  // Zero held at p digits: the exponent that gives it precision p.
  static BigNumber Zero(int64_t p) { return Small(0, 1 - p, 1); }

  // Chooses the storage form by digit count. Beside a heap mantissa small_ stays 0, so code must
  // test big_ before reading small_. The returned value owns the new Big.
  static BigNumber FromWide(cpp_int m, int64_t e) {
    const int64_t digits = WideDigitCount(m);
    if (digits <= kSmallDigits) return Small(ToSmall(m), e, static_cast<int>(digits));
    BigNumber r;
    r.big_ = new Big{std::move(m)};
    r.exponent_ = SaturateExponent(e);
    r.digits_ = static_cast<int32_t>(digits);
    return r;
  }

  static cpp_int Wide(const BigNumber& v) { return v.big_ ? v.big_->value : ToWide(v.small_); }

  // Wider than int: a zero with exponent INT32_MIN has precision 2^31 + 1.
  static int64_t Precision(const BigNumber& v) {
    // A zero carries its precision in the exponent: exponent -4 counts as 5 digits, a positive
    // exponent as 1.
    if (!v.IsZero()) return v.digits_;
    return v.exponent_ <= 0 ? 1 - static_cast<int64_t>(v.exponent_) : 1;
  }

  // Power of ten just above the leading digit of a non-zero value.
  static int64_t Top(const BigNumber& v) { return static_cast<int64_t>(v.exponent_) + v.digits_; }

  // --- arbitrary-size path: the rules as written, on cpp_int ---

  static BigNumber HoldWide(cpp_int m, int64_t e, int64_t p) {
    // The exponent moves to match the digits cut or added: 12345 at p = 3 becomes 123 with e + 2,
    // and 12 at p = 4 becomes 1200 with e - 2.
    if (m.is_zero()) return Zero(p);
    const int64_t d = WideDigitCount(m);
    if (d > p) return FromWide(DivPow10Wide(m, d - p), e + (d - p));
    if (d < p) return FromWide(MulPow10Wide(m, p - d), e - (p - d));
    return FromWide(std::move(m), e);
  }

  // Rewrites v's mantissa for common_exponent, dropping digits below it. If no digit survives, the
  // answer is 0 at once, without building a possibly huge power of ten.
  static cpp_int AlignWide(const BigNumber& v, int64_t common_exponent) {
    const int64_t shift = v.exponent_ - common_exponent;
    if (shift >= 0) return MulPow10Wide(Wide(v), shift);
    return -shift >= v.digits_ ? cpp_int(0) : DivPow10Wide(Wide(v), -shift);
  }

  // Digits below the common exponent go before the operation, not after. At p = 2, 1.5 and 0.25
  // have common = 1 - 2 = -1 and align to 15 and 2, so the sum is 17, or 1.7, and the difference
  // 13, or 1.3.
  static BigNumber AddWide(const BigNumber& a, const BigNumber& b, bool subtract) {
    const int64_t p = std::max(Precision(a), Precision(b));
    // A zero must stay out of the alignment, because its exponent encodes precision and would give
    // a misleading Top. It only contributes to p.
    if (a.IsZero()) return HoldWide(subtract ? cpp_int(-Wide(b)) : Wide(b), b.exponent_, p);
    if (b.IsZero()) return HoldWide(Wide(a), a.exponent_, p);
    const int64_t common = std::max(Top(a), Top(b)) - p;
    const cpp_int ma = AlignWide(a, common), mb = AlignWide(b, common);
    return HoldWide(subtract ? cpp_int(ma - mb) : cpp_int(ma + mb), common, p);
  }

  // m must not be zero, or each remainder would be 0 and the loop would not end. The value is
  // kept: 1200 with e = 0 becomes 12 with e = 2.
  static void StripTrailingZeros(cpp_int& m, int64_t& e) {
    cpp_int q, r;
    for (;;) {
      divide_qr(m, cpp_int(10), q, r);
      if (!r.is_zero()) return;
      m.swap(q);
      ++e;
    }
  }

  static BigNumber MultiplyWide(const BigNumber& a, const BigNumber& b) {
    const int64_t p = std::max(Precision(a), Precision(b));
    if (a.IsZero() || b.IsZero()) return Zero(p);
    cpp_int ma = Wide(a), mb = Wide(b);
    int64_t ea = a.exponent_, eb = b.exponent_;
    StripTrailingZeros(ma, ea);
    StripTrailingZeros(mb, eb);
    return HoldWide(ma * mb, ea + eb, p);
  }

  // Scales the dividend by 10^p first and takes p off the exponent. For 10 / 4, p = 2: 1000 / 4 =
  // 250 with e = -2, held as 25 with e = -1, or 2.5. A divisor has at most p digits, so a non-zero
  // dividend gives a quotient of at least 1.
  static BigNumber DivideWide(const BigNumber& a, const BigNumber& b) {
    const int64_t p = std::max(Precision(a), Precision(b));
    VS_ASSERT(!b.IsZero() && "BigNumber division by zero");
    if (a.IsZero() || b.IsZero()) return Zero(p);
    const int64_t e = static_cast<int64_t>(a.exponent_) - p - b.exponent_;
    return HoldWide(MulPow10Wide(Wide(a), p) / Wide(b), e, p);
  }

  // Sign decides first, then Top, then the aligned mantissas. Returning sa or -sa reverses the
  // order for negatives: -20 has a higher Top than -3, and the result is -1.
  static int CompareWide(const BigNumber& a, const BigNumber& b) {
    const int sa = a.Sign(), sb = b.Sign();
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    if (Top(a) != Top(b)) return Top(a) < Top(b) ? -sa : sa;
    // Same leading power of ten, so aligning to the lower exponent costs only a few digits.
    const int64_t low = std::min(a.exponent_, b.exponent_);
    const cpp_int ma = MulPow10Wide(abs(Wide(a)), a.exponent_ - low);
    const cpp_int mb = MulPow10Wide(abs(Wide(b)), b.exponent_ - low);
    return ma < mb ? -sa : (ma > mb ? sa : 0);
  }

  // --- fast path: both operands inline and every intermediate below 10^38 ---

  // m < 10^38, p <= 38.
  static BigNumber Hold(i128 m, int64_t e, int p) {
    if (m == 0) return Zero(p);
    const int d = DigitCount(Magnitude(m));
    if (d > p) return Small(DivPow10(m, d - p), e + (d - p), p);
    if (d < p) return Small(m * static_cast<i128>(kPow10[p - d]), e - (p - d), p);
    return Small(m, e, p);
  }

  // The aligned mantissa keeps at most p <= 37 digits (see AddSubtract).
  static i128 Align(const BigNumber& v, int64_t common_exponent) {
    // The common exponent comes from the larger Top, so a positive shift pads v to at most p
    // digits. A negative shift beyond 38 places makes DivPow10 return 0.
    const int64_t shift = v.exponent_ - common_exponent;
    if (shift >= 0) return v.small_ * static_cast<i128>(kPow10[shift]);
    return DivPow10(v.small_, -shift);
  }

  // Mirrors AddWide on inline integers. Precision 38 already goes wide: two 38-digit values can
  // sum to almost 2 × 10^38, more than i128 holds, while at 37 the sum stays below 10^38 as Hold
  // requires. A zero can also raise p past the limit through its exponent.
  static BigNumber AddSubtract(const BigNumber& a, const BigNumber& b, bool subtract) {
    const int64_t p = std::max(Precision(a), Precision(b));
    // Aligned operands have at most p digits, their sum one more.
    if (a.big_ || b.big_ || p >= kSmallDigits) return AddWide(a, b, subtract);
    const int n = static_cast<int>(p);
    if (a.IsZero()) return Hold(subtract ? -b.small_ : b.small_, b.exponent_, n);
    if (b.IsZero()) return Hold(a.small_, a.exponent_, n);
    const int64_t common = std::max(Top(a), Top(b)) - p;
    const i128 ma = Align(a, common), mb = Align(b, common);
    return Hold(subtract ? ma - mb : ma + mb, common, n);
  }

  // Trailing zeros are not stripped first: a product held at p digits comes out the same.
  static BigNumber Multiply(const BigNumber& a, const BigNumber& b) {
    const int64_t p = std::max(Precision(a), Precision(b));
    if (a.IsZero() || b.IsZero()) return Zero(p);
    // A product has at most as many digits as its factors together, so a total of 38 cannot
    // overflow. Two 17-digit amounts total 34 and stay inline.
    if (a.big_ || b.big_ || p > kSmallDigits || a.digits_ + b.digits_ > kSmallDigits) {
      return MultiplyWide(a, b);
    }
    const int64_t e = static_cast<int64_t>(a.exponent_) + b.exponent_;
    return Hold(a.small_ * b.small_, e, static_cast<int>(p));
  }

  static BigNumber Divide(const BigNumber& a, const BigNumber& b) {
    const int64_t p = std::max(Precision(a), Precision(b));
    if (a.IsZero() || b.IsZero()) return DivideWide(a, b);  // zero results, cheap either way
    // The scaled dividend has a.digits_ + p digits: 17 + 17 = 34 stays inline, 17 + 22 = 39 goes
    // wide.
    if (a.big_ || b.big_ || a.digits_ + p > kSmallDigits) return DivideWide(a, b);
    const u128 scaled = Magnitude(a.small_) * kPow10[p];
    const u128 divisor = Magnitude(b.small_);
    const u128 q = (scaled >> 64) == 0 && (divisor >> 64) == 0
                       ? static_cast<uint64_t>(scaled) / static_cast<uint64_t>(divisor)
                       : scaled / divisor;
    const int64_t e = static_cast<int64_t>(a.exponent_) - p - b.exponent_;
    return Hold(WithSign(q, (a.small_ < 0) != (b.small_ < 0)), e, static_cast<int>(p));
  }

  static int Compare(const BigNumber& a, const BigNumber& b) {
    if (a.big_ || b.big_) return CompareWide(a, b);
    const int sa = (a.small_ > 0) - (a.small_ < 0), sb = (b.small_ > 0) - (b.small_ < 0);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    if (Top(a) != Top(b)) return Top(a) < Top(b) ? -sa : sa;
    // Same leading power of ten: padding the shorter mantissa keeps it within 38 digits.
    u128 ma = Magnitude(a.small_), mb = Magnitude(b.small_);
    // With equal Tops the exponents differ by exactly the digit counts, so padding also aligns
    // them: for 1.5 and 1.50, 15 × 10 = 150 compares equal.
    if (a.digits_ < b.digits_) ma *= kPow10[b.digits_ - a.digits_];
    if (b.digits_ < a.digits_) mb *= kPow10[a.digits_ - b.digits_];
    return ma < mb ? -sa : (ma > mb ? sa : 0);
  }

  static BigNumber ToPrecision(const BigNumber& v, int n) {
    VS_ASSERT(n >= 1);
    n = std::max(n, 1);
    if (v.big_ || n > kSmallDigits) return WidePath::ToPrecision(v, n);
    return Hold(v.small_, v.exponent_, n);
  }

  // The digits of |mantissa| come in two runs (either may be empty): the whole and the fractional
  // digits of a decimal text. Only mantissas past 38 digits are assembled on the heap.
  static BigNumber FromDigitRuns(std::string_view whole, std::string_view fraction, bool negative,
                                 int64_t e) {
    // Leading zeros carry no precision. Those of the fraction go only when no whole digit remains:
    // 0.05 becomes 5 with e = -2, but 1.05 must stay 105. The caller's e already counts the full
    // fraction, so trimming does not move the point.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) {
      fraction.remove_prefix(std::min(fraction.find_first_not_of('0'), fraction.size()));
    }
    if (whole.size() + fraction.size() > static_cast<size_t>(kSmallDigits)) {
      // cpp_int would read text with a leading zero as octal; the trimming above rules that out.
      const cpp_int m{std::string(whole).append(fraction)};
      return FromWide(negative ? cpp_int(-m) : m, e);
    }
    u128 m = 0;
    for (char c : whole) m = m * 10 + static_cast<unsigned>(c - '0');
    for (char c : fraction) m = m * 10 + static_cast<unsigned>(c - '0');
    return Small(WithSign(m, negative), e, DigitCount(m));
  }

  template <typename T>
  static BigNumber FromBinary(T value, int digits) {
    if (!std::isfinite(value)) {
      VS_ASSERT(!"BigNumber from a non-finite value");
      return Zero(digits);
    }
    char text[48];
    const auto end = float_text::ToChars(text, text + sizeof text, value,
                                         std::chars_format::scientific, digits - 1)
                         .ptr;
    return Parse(std::string_view(text, static_cast<size_t>(end - text)))->ToPrecision(digits);
  }

  template <typename T>
  static T ToBinary(const BigNumber& v) {
    char stack[64];  // sign, 38 digits, 'e', exponent
    std::string heap;
    std::string_view text;
    // Conversion goes through text, so no floating-point power of ten enters the result. An inline
    // value needs at most 1 + 38 + 1 + 11 = 51 characters of the stack buffer.
    if (v.big_) {
      heap = v.MantissaText() + 'e' + std::to_string(v.exponent_);
      text = heap;
    } else {
      char* p = stack;
      if (v.small_ < 0) *p++ = '-';
      p += v.AbsDigits(p, kSmallDigits);
      *p++ = 'e';
      p = std::to_chars(p, stack + sizeof stack, v.exponent_).ptr;
      text = std::string_view(stack, static_cast<size_t>(p - stack));
    }
    T result{};
    if (float_text::FromChars(text.data(), text.data() + text.size(), result).ec == std::errc()) {
      return result;
    }
    // Out of range: overflow to infinity, underflow to zero, keeping the sign.
    result = Top(v) > 0 ? std::numeric_limits<T>::infinity() : T(0);
    // result is a magnitude here, so a negative underflow ends as -0.
    return v.Sign() < 0 ? -result : result;
  }
};

BigNumber::BigNumber(int64_t value) : small_(value), digits_(DigitCount(Magnitude(value))) {}
BigNumber::BigNumber(double value) : BigNumber(Impl::FromBinary(value, 17)) {}
BigNumber::BigNumber(float value) : BigNumber(Impl::FromBinary(value, 9)) {}

BigNumber BigNumber::FromParts(int64_t mantissa, int32_t exponent) {
  return Impl::Small(mantissa, exponent, DigitCount(Magnitude(mantissa)));
}

std::optional<BigNumber> BigNumber::FromParts(std::string_view mantissa_digits, int32_t exponent) {
  std::string_view digits = mantissa_digits;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return Impl::FromDigitRuns(digits, {}, negative, exponent);
}

// Reads left to right through the cursor i, which both lambdas advance. "-12.50e3" gives whole 12,
// fraction 50 and exponent 3 - 2 = 1, so the value is -1250 × 10^1.
std::optional<BigNumber> BigNumber::Parse(std::string_view text) {
  size_t i = 0;
  const auto digit_run = [&] {
    const size_t begin = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return text.substr(begin, i - begin);
  };
  const auto sign = [&] {
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return negative;
  };
  const bool negative = sign();
  const std::string_view whole = digit_run();
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digit_run();
  }
  // One side of the point may be empty: "5." and ".5" pass, "." fails.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponent_negative = sign();
    const std::string_view exponent_digits = digit_run();
    if (exponent_digits.empty()) return std::nullopt;
    for (char c : exponent_digits) {  // capped: anything past 10^12 is out of range anyway
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000'000);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  // Joining the fraction to the whole digits scales the mantissa up, and this offsets it. The
  // range test must follow, so that it checks the exponent that is stored.
  exponent -= static_cast<int64_t>(fraction.size());
  if (exponent < std::numeric_limits<int32_t>::min() ||
      exponent > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return Impl::FromDigitRuns(whole, fraction, negative, exponent);
}

BigNumber::Big* BigNumber::CloneBig(const Big& big) { return new Big(big); }
void BigNumber::FreeBig(Big* big) { delete big; }

int BigNumber::Precision() const {
  // A zero with the lowest exponent counts 2^31 + 1 digits, more than int holds.
  return static_cast<int>(
      std::min<int64_t>(Impl::Precision(*this), std::numeric_limits<int>::max()));
}

BigNumber BigNumber::ToPrecision(int n) const { return Impl::ToPrecision(*this, n); }

void BigNumber::DiscardDecimal() {
  if (exponent_ >= 0) return;
  const int64_t k = -static_cast<int64_t>(exponent_);
  // When k covers all digits the magnitude is below 1, so zero is returned without computing the
  // power. Otherwise FromWide may bring the shortened mantissa back inline.
  if (big_) {
    *this = k >= digits_ ? BigNumber() : Impl::FromWide(DivPow10Wide(big_->value, k), 0);
    return;
  }
  // For 12.99, mantissa 1299 with k = 2 becomes 12, and digits_ must be recounted to 2.
  small_ = DivPow10(small_, k);
  digits_ = DigitCount(Magnitude(small_));
  exponent_ = 0;
}

int BigNumber::Sign() const {
  if (big_) return big_->value.sign();
  return (small_ > 0) - (small_ < 0);
}

std::string BigNumber::MantissaText() const {
  if (big_) return big_->value.str();
  char text[kSmallDigits + 1];
  char* p = text;
  if (small_ < 0) *p++ = '-';
  p += AbsDigits(p, kSmallDigits);
  return std::string(text, static_cast<size_t>(p - text));
}

int BigNumber::AbsDigits(char* out, int capacity) const {
  // Leaves out untouched when it is too small, so callers must compare the returned count with
  // capacity before reading. No terminator is written.
  if (digits_ > capacity) return digits_;
  if (big_) {
    const std::string text = cpp_int(abs(big_->value)).str();
    std::copy(text.begin(), text.end(), out);
  } else {
    WriteDigits(Magnitude(small_), out, digits_);
  }
  return digits_;
}

float BigNumber::ToFloat() const { return Impl::ToBinary<float>(*this); }
double BigNumber::ToDouble() const { return Impl::ToBinary<double>(*this); }

BigNumber BigNumber::operator-() const {
  if (big_) return Impl::FromWide(-big_->value, exponent_);
  return Impl::Small(-small_, exponent_, digits_);
}

BigNumber operator+(const BigNumber& a, const BigNumber& b) {
  return BigNumber::Impl::AddSubtract(a, b, false);
}
BigNumber operator-(const BigNumber& a, const BigNumber& b) {
  return BigNumber::Impl::AddSubtract(a, b, true);
}
BigNumber operator*(const BigNumber& a, const BigNumber& b) {
  return BigNumber::Impl::Multiply(a, b);
}
BigNumber operator/(const BigNumber& a, const BigNumber& b) {
  return BigNumber::Impl::Divide(a, b);
}

int BigNumber::Compare(const BigNumber& a, const BigNumber& b) { return Impl::Compare(a, b); }

// Uses cpp_int whatever the operand sizes, yet FromWide stores results of up to 38 digits inline,
// in the same form as the fast path.
BigNumber BigNumber::WidePath::Add(const BigNumber& a, const BigNumber& b) {
  return Impl::AddWide(a, b, false);
}
BigNumber BigNumber::WidePath::Subtract(const BigNumber& a, const BigNumber& b) {
  return Impl::AddWide(a, b, true);
}
BigNumber BigNumber::WidePath::Multiply(const BigNumber& a, const BigNumber& b) {
  return Impl::MultiplyWide(a, b);
}
BigNumber BigNumber::WidePath::Divide(const BigNumber& a, const BigNumber& b) {
  return Impl::DivideWide(a, b);
}
int BigNumber::WidePath::Compare(const BigNumber& a, const BigNumber& b) {
  return Impl::CompareWide(a, b);
}
BigNumber BigNumber::WidePath::ToPrecision(const BigNumber& v, int n) {
  VS_ASSERT(n >= 1);
  n = std::max(n, 1);
  if (v.IsZero()) return Impl::Zero(n);
  return Impl::HoldWide(Impl::Wide(v), v.exponent_, n);
}
