/*
 * Pins down a decimal number kept as mantissa, exponent and a digit count that arithmetic carries
 * along. Hand-worked tables come first and compare the exact stored pair through Repr, since two
 * equal values can be held at different precisions. The balance tests then chain multiplication,
 * truncation and fraction dropping the way price and damage ladders do. Last, seeded random
 * operands run through both the ordinary operators and WidePath, which must agree, and an
 * allocation counter checks that 17-digit work stays off the heap.
 */
#include "platform/big_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/alloc_counter.h"

// Amounts of up to 38 digits must never touch the heap, since gameplay does several operations
// per hit under a zero-allocation frame budget.

namespace {

// Parses text a test expects to be valid. The check is non-fatal, so bad text reports itself and
// the test goes on with zero instead of dereferencing an empty optional.
BigNumber N(std::string_view text) {
  const std::optional<BigNumber> v = BigNumber::Parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(BigNumber());
}

// The stored pair, as the save file writes it: "mantissa e exponent".
std::string Repr(const BigNumber& v) {
  return v.MantissaText() + " e" + std::to_string(v.Exponent());
}

// 45 digits, while 2^128 has only 39, so any case using it needs the arbitrary-size
// representation.
const std::string k45 = "123456789012345678901234567890123456789012345";  // past 128 bits

// --- construction, precision, parsing ---

struct ReprCase {
  const char* label;
  BigNumber value;
  std::string repr;
  // Digit count of the mantissa. A zero has no digits to count, so its exponent carries the
  // precision: 0 e-3 counts as 4 digits (1 + 3), and a zero with a positive exponent counts as 1.
  int precision;
};

TEST(BigNumberTest, ConstructionKeepsMantissaExponentAndPrecision) {
  // Doubles come in rounded to 17 significant digits and floats to 9. The double 1.6 is really
  // 1.60000000000000008..., which rounds to 16000000000000001 e-16; 1.055 lies just below its
  // decimal text and becomes 10549999999999999 e-16. Written text keeps its trailing zeros as
  // precision, so 1.50 holds three digits, but leading zeros do not count.
  const ReprCase cases[] = {
      {"default", BigNumber(), "0 e0", 1},
      {"int", BigNumber(1500), "1500 e0", 4},
      {"negative int", BigNumber(-42), "-42 e0", 2},
      {"int64 min", BigNumber(std::numeric_limits<int64_t>::min()), "-9223372036854775808 e0", 19},
      {"parts", BigNumber::FromParts(123, 4), "123 e4", 3},
      {"zero parts, e<=0", BigNumber::FromParts(0, -3), "0 e-3", 4},
      {"zero parts, e>0", BigNumber::FromParts(0, 5), "0 e5", 1},
      {"double 1.055", BigNumber(1.055), "10549999999999999 e-16", 17},
      {"double 1.01", BigNumber(1.01), "10100000000000000 e-16", 17},
      {"double 1.6", BigNumber(1.6), "16000000000000001 e-16", 17},
      {"double -2.5", BigNumber(-2.5), "-25000000000000000 e-16", 17},
      {"double 1e300", BigNumber(1e300), "10000000000000001 e284", 17},
      {"double 0", BigNumber(0.0), "0 e-16", 17},
      {"float 1.2", BigNumber(1.2f), "120000005 e-8", 9},
      {"float 1.4", BigNumber(1.4f), "139999998 e-8", 9},
      {"float 0", BigNumber(0.0f), "0 e-8", 9},
      {"text 1.50", N("1.50"), "150 e-2", 3},
      {"text 0.050", N("0.050"), "50 e-3", 2},
      {"text 0.000", N("0.000"), "0 e-3", 4},
      {"text 1.5e30", N("1.5e30"), "15 e29", 2},
      {"text 1E-3", N("1E-3"), "1 e-3", 1},
      {"text -12.5", N("-12.5"), "-125 e-1", 3},
      {"text +7", N("+7"), "7 e0", 1},
      {"text .5", N(".5"), "5 e-1", 1},
      {"text 5.", N("5."), "5 e0", 1},
      {"text 007", N("007"), "7 e0", 1},
      {"text -0", N("-0"), "0 e0", 1},
      {"text 45 digits", N(k45), k45 + std::string(" e0"), 45},
      {"text max exponent", N("1e2147483647"), "1 e2147483647", 1},
      {"text min exponent", N("10e-2147483648"), "10 e-2147483648", 2},
  };
  for (const ReprCase& c : cases) {
    EXPECT_EQ(Repr(c.value), c.repr) << c.label;
    EXPECT_EQ(c.value.Precision(), c.precision) << c.label;
  }
}

TEST(BigNumberTest, ParseRejectsJunk) {
  // The exponent limit applies to the stored exponent, after fraction digits have shifted it:
  // 0.1e-2147483648 would be stored as 1 e-2147483649 and is refused, while 10e-2147483648 in the
  // table above fits.
  const char* bad[] = {"",
                       "-",
                       "+",
                       ".",
                       "e5",
                       "1e",
                       "1e+",
                       "1.2.3",
                       "12a",
                       " 1",
                       "1 ",
                       "0x10",
                       "--1",
                       "1e5.5",
                       "inf",
                       "nan",
                       "1,5",
                       "-.",
                       "1e-+2",
                       "1e2147483648",
                       "0.1e-2147483648",
                       "1e99999999999999999999999"};
  for (const char* text : bad) EXPECT_FALSE(BigNumber::Parse(text).has_value()) << text;
}

TEST(BigNumberTest, FromPartsTextTellsBadTextFromZero) {
  EXPECT_EQ(Repr(*BigNumber::FromParts("123", 4)), "123 e4");
  EXPECT_EQ(*BigNumber::FromParts("123", 4), BigNumber(1230000));
  EXPECT_EQ(Repr(*BigNumber::FromParts("-0042", 0)), "-42 e0");
  // A zero mantissa is a real value and keeps its exponent, whereas text without digits yields an
  // empty optional, so a caller can tell the two apart.
  EXPECT_EQ(Repr(*BigNumber::FromParts("0", 4)), "0 e4");
  EXPECT_EQ(Repr(*BigNumber::FromParts(k45, -3)), k45 + " e-3");
  // Only a sign and digits are accepted here. 1.5 and 1e3 are refused, although Parse would take
  // them, because the exponent arrives as a separate argument.
  for (const char* text : {"", "-", "12a", "1.5", " 1", "abc", "1e3"}) {
    EXPECT_FALSE(BigNumber::FromParts(text, 4).has_value()) << text;
  }
}

TEST(BigNumberTest, NonFiniteDoublesBecomeZeroInRelease) {
#ifndef VS_DEBUG
  // The zero keeps the precision of the type it came from, 17 digits for a double and 9 for a
  // float, so later arithmetic is held as widely as with a finite input.
  EXPECT_EQ(Repr(BigNumber(std::numeric_limits<double>::quiet_NaN())), "0 e-16");
  EXPECT_EQ(Repr(BigNumber(-std::numeric_limits<float>::infinity())), "0 e-8");
#endif
}

TEST(BigNumberTest, ConvertsToFloatingPointThroughItsDecimalText) {
  // 17 significant digits identify a double and 9 a float, so the trip through decimal gives back
  // the very same value and exact equality is right here.
  EXPECT_EQ(BigNumber(1.055).ToDouble(), 1.055);
  EXPECT_EQ(BigNumber(1.2f).ToFloat(), 1.2f);
  EXPECT_EQ(N("0.75").ToFloat(), 0.75f);
  EXPECT_EQ(N("-12.5").ToDouble(), -12.5);
  EXPECT_EQ(N(k45).ToDouble(), std::strtod(k45.c_str(), nullptr));
  // Values outside the target's range follow strtod: too large becomes an infinity with the sign
  // kept, too small becomes zero.
  EXPECT_EQ(N("1e400").ToDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(N("-1e40").ToFloat(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(N("1e-400").ToDouble(), 0.0);
  EXPECT_EQ(BigNumber().ToDouble(), 0.0);
}

TEST(BigNumberTest, AbsDigitsWritesOnlyWhenTheBufferIsLargeEnough) {
  char buffer[8] = {};
  EXPECT_EQ(BigNumber(-12345).AbsDigits(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "12345");
  char untouched[4] = {'x', 'x', 'x', 'x'};
  // The return value is the number of digits needed, not the number written. Five digits do not
  // fit in four bytes, so the caller learns the size and the buffer stays as it was.
  EXPECT_EQ(BigNumber(-12345).AbsDigits(untouched, sizeof untouched), 5);
  EXPECT_EQ(std::string(untouched, 4), "xxxx");
  std::string big(45, ' ');
  // An exact fit is enough, because neither the sign nor a terminating null is written.
  EXPECT_EQ(N("-" + k45).AbsDigits(big.data(), 45), 45);
  EXPECT_EQ(big, k45);
  EXPECT_EQ(BigNumber().AbsDigits(buffer, 1), 1);
  EXPECT_EQ(buffer[0], '0');
}

TEST(BigNumberTest, LargeValuesCopyAndMoveIndependently) {
  BigNumber a = N(k45);
  BigNumber b = a;
  // Changing the copy must leave the original alone; if the two shared their large mantissa, the
  // next check would see a ending in 6.
  b += 1;
  EXPECT_EQ(a.MantissaText(), k45);
  BigNumber c = std::move(b);
  EXPECT_TRUE(b.IsZero());  // a moved-from large value is left as a valid zero
  a = c;
  a = a;  // NOLINT: self-assignment must not free the value
  EXPECT_EQ(a, c);
  EXPECT_EQ(-(-a), a);
  EXPECT_TRUE(-a < a);
}

// --- ToPrecision and DiscardDecimal ---

TEST(BigNumberTest, ToPrecisionTruncatesTowardZeroOrPads) {
  const struct {
    BigNumber in;
    int n;
    std::string repr;
  } cases[] = {
      {123456, 3, "123 e3"},
      {-123456, 3, "-123 e3"},
      {1999, 1, "1 e3"},  // never rounded up
      {25, 5, "25000 e-3"},
      {BigNumber(), 5, "0 e-4"},
      {BigNumber::FromParts(0, 7), 2, "0 e-1"},
      {BigNumber(1.055), 3, "105 e-2"},
      {N("1.50"), 3, "150 e-2"},
      {12, 40, "12" + std::string(38, '0') + " e-38"},
      {N(k45), 5, "12345 e40"},
      {N("-" + k45), 40, std::string("-").append(k45, 0, 40) + " e5"},
  };
  // Too many digits are cut and the exponent raised; too few are padded and the exponent lowered,
  // so 25 at five digits is 25000 e-3. Zero takes the exponent that encodes the precision, 1 - n,
  // which is -4 for five digits whatever it was before.
  for (const auto& c : cases) {
    const BigNumber out = c.in.ToPrecision(c.n);
    EXPECT_EQ(Repr(out), c.repr) << Repr(c.in) << " to " << c.n;
    EXPECT_EQ(out.Precision(), c.n);
    // For a negative input this demands a strictly greater result, so each negative row must
    // really lose digits; one that came back unchanged would fail.
    EXPECT_EQ(out <= c.in, c.in.Sign() >= 0);  // truncation moves toward zero only
  }
}

TEST(BigNumberTest, DiscardDecimalDropsTheFractionTowardZero) {
  const struct {
    BigNumber in;
    std::string repr;
  } cases[] = {
      {N("12.7"), "12 e0"},
      {N("-12.7"), "-12 e0"},
      {1500, "1500 e0"},
      {BigNumber::FromParts(15, 2), "15 e2"},
      {N("0.5"), "0 e0"},
      {N("1e-100"), "0 e0"},
      {N("0.000"), "0 e0"},
      {*BigNumber::FromParts(k45, -40), "12345 e0"},
      {*BigNumber::FromParts(k45, -3), k45.substr(0, 42) + " e0"},
  };
  // The count of digits left is the old count less the dropped ones: 45 digits at e-40 leave five.
  // Values with an exponent of zero or more are untouched, and a zero with a fraction falls back
  // to 0 e0, losing its held precision.
  for (const auto& c : cases) {
    BigNumber v = c.in;
    v.DiscardDecimal();
    EXPECT_EQ(Repr(v), c.repr) << Repr(c.in);
  }
}

// --- arithmetic ---

struct OperationCase {
  BigNumber a;
  char op;
  BigNumber b;
  std::string repr;
};

BigNumber Apply(const BigNumber& a, char op, const BigNumber& b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    // Any operator other than the three above divides, so a mistyped character in a table would be
    // tested as a division.
    default:
      return a / b;
  }
}

// Runs each case through the binary operator and again through its compound form. Both must give
// the same stored pair, so a difference in precision alone is caught too.
void ExpectOperations(const std::vector<OperationCase>& cases) {
  for (const OperationCase& c : cases) {
    EXPECT_EQ(Repr(Apply(c.a, c.op, c.b)), c.repr) << Repr(c.a) << " " << c.op << " " << Repr(c.b);
    BigNumber compound = c.a;
    switch (c.op) {
      case '+':
        compound += c.b;
        break;
      case '-':
        compound -= c.b;
        break;
      case '*':
        compound *= c.b;
        break;
      default:
        compound /= c.b;
    }
    EXPECT_EQ(Repr(compound), c.repr) << "compound " << c.op;
  }
}

TEST(BigNumberTest, AdditionAndSubtractionKeepTheLargerPrecision) {
  // Both operands are brought to the larger precision and the result is held there. For 1.5 + 0.25
  // that is two digits: 0.25 counts only down to tenths, 15 + 2 = 17, giving 17 e-1. For 15 e2 + 3
  // e1 the 30 lies below the last kept digit and vanishes.
  ExpectOperations({
      {200, '+', 1, "201 e0"},
      {999, '+', 1, "100 e1"},  // the carry digit pushes the last one out
      {BigNumber::FromParts(15, 2), '+', BigNumber::FromParts(3, 1), "15 e2"},
      {N("1.5"), '+', N("0.25"), "17 e-1"},
      {-5, '+', 3, "-2 e0"},
      {3, '-', 5, "-2 e0"},
      {N("-1.5"), '+', N("-1.5"), "-30 e-1"},
      {1000, '-', 999, "1000 e-3"},  // cancellation pads back to four digits
      {5, '-', 5, "0 e0"},
      {N("1.50"), '-', N("1.50"), "0 e-2"},
      {1000, '+', N("-1.5"), "9990 e-1"},  // -1.5 is first truncated to -1
      {N(k45), '+', 1, "123456789012345678901234567890123456789012346 e0"},
      {N(k45), '-', N(k45), "0 e-44"},
      {N("1" + std::string(39, '0')), '+', 1, "1" + std::string(38, '0') + "1 e0"},
  });
}

TEST(BigNumberTest, ZeroOperandGivesTheOtherHeldAtTheLargerPrecision) {
  // A zero still brings its precision along. 0.000 is held at four digits, so adding 25 gives 2500
  // e-2, and a total started from the double 0.0 is held at 17 digits from then on.
  ExpectOperations({
      {0, '+', 25, "25 e0"},
      {25, '+', 0, "25 e0"},
      {0, '-', 25, "-25 e0"},
      {25, '-', 0, "25 e0"},
      {0, '-', 0, "0 e0"},
      {N("0.000"), '+', 25, "2500 e-2"},
      {N("0.00"), '-', 7, "-700 e-2"},
      {BigNumber(0.0), '+', 3, "30000000000000000 e-16"},
  });
}

TEST(BigNumberTest, AmountBelowTheTotalsLastKeptDigitIsDropped) {
  const BigNumber total = N("1.2345e10");        // five digits, the last one worth 10^6
  EXPECT_EQ(Repr(total + 5), "12345 e6");        // wholly dropped
  // 999999 has six digits, so the total is widened to 123450 e5 first. Only the leading 9 of the
  // amount reaches that last place, which is why adding 900000 gives the same pair.
  EXPECT_EQ(Repr(total + 999999), "123459 e5");  // six digits now, but 99999 of it lost
  EXPECT_EQ(Repr(total + 999999), Repr(total + 900000));
  EXPECT_EQ(Repr(BigNumber(1000) + N("0.5")), "1000 e0");
  // Whole-number totals from ints keep every digit.
  EXPECT_EQ(BigNumber(1000000) + 50, BigNumber(1000050));
}

TEST(BigNumberTest, MultiplicationKeepsTheLargerPrecisionTruncated) {
  // Mantissas are multiplied in full, then cut to the larger precision. 200 * 1.055 is
  // 10549999999999999 * 200 = 2109999999999999800, 19 digits; dropping two gives 21099999999999998
  // and raises the exponent from -16 to -14.
  ExpectOperations({
      {2, '*', 3, "6 e0"},
      {9, '*', 9, "8 e1"},  // one digit kept, never rounded
      {25, '*', 4, "10 e1"},
      {1500, '*', 1500, "2250 e3"},
      {-3, '*', 4, "-1 e1"},
      {-3, '*', -4, "1 e1"},
      {200, '*', BigNumber(1.055), "21099999999999998 e-14"},
      {BigNumber::FromParts(1, 30), '*', BigNumber::FromParts(1, -40), "1 e-10"},
      {0, '*', 5, "0 e0"},
      {BigNumber(0.0), '*', 5, "0 e-16"},
      {5, '*', N("0.000"), "0 e-3"},
      {N(k45), '*', 2, "246913578024691357802469135780246913578024690 e0"},
      {N("99999999999999999999"), '*', N("99999999999999999999"),
       "99999999999999999998 e20"},  // 40-digit product held at 20 digits
  });
}

TEST(BigNumberTest, DivisionScalesTheDividendByThePrecision) {
  // With p the larger precision, the dividend's mantissa is multiplied by 10^p before the integer
  // division, then the quotient is cut or padded to p digits. For 10 / 4, p is 2: 1000 / 4 = 250
  // at e-2, cut to 25 e-1. A divisor with a much longer mantissa leaves few true digits and the
  // rest are zeros.
  ExpectOperations({
      {1, '/', 3, "3 e-1"},
      {10, '/', 4, "25 e-1"},
      {1, '/', 300, "300 e-5"},  // 1000 / 300 = 3: the quotient keeps one true digit
      {-7, '/', 2, "-3 e0"},
      {7, '/', -2, "-3 e0"},
      {150, '/', 200, "750 e-3"},
      {BigNumber::FromParts(1, 30), '/', BigNumber::FromParts(1, -30), "1 e60"},
      {0, '/', 5, "0 e0"},
      {N("0.000"), '/', 5, "0 e-3"},
      {N(k45), '/', 5, "246913578024691357802469135780246913578024690 e-1"},
      // 2 * 10^45 / k45 = 16: two true digits, padded to 45.
      {BigNumber(2), '/', N(k45), "16" + std::string(43, '0') + " e-88"},
  });
  EXPECT_EQ((BigNumber(150) / 200).ToFloat(), 0.75f);
}

TEST(BigNumberTest, DivisionByZeroGivesZeroAtTheLargerPrecision) {
#ifdef VS_DEBUG
  // With VS_DEBUG defined the division ends the process, so the zero results below can be tested
  // only without it.
  EXPECT_DEATH(BigNumber(5) / BigNumber(0), "");
#else
  EXPECT_EQ(Repr(BigNumber(5) / BigNumber(0)), "0 e0");
  // The larger precision is the dividend's three digits, and a zero holding three digits is
  // written 0 e-2.
  EXPECT_EQ(Repr(N("12.5") / BigNumber(0)), "0 e-2");
  EXPECT_EQ(Repr(BigNumber(5) / BigNumber(0.0)), "0 e-16");
  EXPECT_EQ(Repr(BigNumber(0) / BigNumber(0)), "0 e0");
  EXPECT_EQ(Repr(N(k45) / BigNumber(0)), "0 e-44");
  BigNumber v = 7;
  v /= 0;
  EXPECT_TRUE(v.IsZero());
#endif
}

TEST(BigNumberTest, ExponentsSaturateAtTheir32BitLimits) {
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // The exponent sum would pass the 32-bit maximum and wrap to a huge negative one. It stops at
  // the limit instead: the mantissa stays and the value comes out too small.
  EXPECT_EQ(Repr(BigNumber::FromParts(1, max) * BigNumber::FromParts(1, 10)),
            "1 e" + std::to_string(max));
  // Padding 5 to 500 should lower the exponent by two, but it is already at the minimum, so the
  // digits are added and the exponent stays. The result is then 100 times the input.
  EXPECT_EQ(Repr(BigNumber::FromParts(5, min).ToPrecision(3)), "500 e" + std::to_string(min));
  // A zero's precision is 1 - exponent, here 2147483649, which does not fit an int and is capped
  // at its maximum.
  EXPECT_EQ(BigNumber::FromParts(0, min).Precision(), std::numeric_limits<int>::max());
}

// --- comparisons ---

TEST(BigNumberTest, ComparisonsAreExactByValue) {
  const struct {
    BigNumber a, b;
    int order;
  } cases[] = {
      {N("1.5"), N("1.50"), 0},
      {1000, BigNumber::FromParts(1, 3), 0},
      {999, BigNumber::FromParts(1, 3), -1},
      {BigNumber::FromParts(15, 2), 1499, 1},
      {N("1.05"), N("1.1"), -1},
      {-1, 1, -1},
      {-2, -10, 1},
      {0, N("0.00000"), 0},
      {BigNumber::FromParts(0, 9), 0, 0},
      {0, N("-0.001"), 1},
      {N("1e-2147483648"), 0, 1},
      {BigNumber::FromParts(1, 2147483647), N(k45), 1},
      {N(k45), N(k45 + "e-1"), 1},
      {N("-" + k45), N("-" + k45 + "0e-1"), 0},
      {N(k45), BigNumber::FromParts(std::numeric_limits<int64_t>::max(), 0), 1},
  };
  // Each row is also run with its operands exchanged and the expected order negated, so a
  // comparison that favours one side fails. Rows pair different spellings of one value, mixed
  // signs, and exponents too far apart to align by writing out zeros.
  for (const auto& c : cases) {
    for (const bool swapped : {false, true}) {
      const BigNumber& a = swapped ? c.b : c.a;
      const BigNumber& b = swapped ? c.a : c.b;
      const int order = swapped ? -c.order : c.order;
      const std::string label = Repr(a) + " vs " + Repr(b);
      EXPECT_EQ(a == b, order == 0) << label;
      EXPECT_EQ(a != b, order != 0) << label;
      EXPECT_EQ(a < b, order < 0) << label;
      EXPECT_EQ(a <= b, order <= 0) << label;
      EXPECT_EQ(a > b, order > 0) << label;
      EXPECT_EQ(a >= b, order >= 0) << label;
    }
  }
}

TEST(BigNumberTest, SignNegationAndZero) {
  EXPECT_EQ(BigNumber(-3).Sign(), -1);
  EXPECT_EQ(BigNumber().Sign(), 0);
  EXPECT_EQ(N(k45).Sign(), 1);
  // Negation flips the sign only; the trailing zero, and with it the precision, stays.
  EXPECT_EQ(Repr(-N("1.50")), "-150 e-2");
  EXPECT_TRUE(N("0.00").IsZero());
  EXPECT_FALSE(N("0.01").IsZero());
}

// --- the balance tables, built by their rules ---

TEST(BigNumberBalanceTest, UpgradePrices) {
  const BigNumber factor(1.055);
  BigNumber price = 200;
  std::vector<BigNumber> prices;
  // The price is stored before it is advanced, so prices[level] is the price at that level. As a
  // double, 1.055 is slightly too small: 200 * 1.055 gives 210.99999999999998, and dropping the
  // fraction makes level 1 cost 210, not 211. Each step starts from the truncated price, so
  // changing the order or rounding shifts every later level. The cut to three digits takes effect
  // only from 1000 up.
  for (int level = 0; level <= 20; ++level) {
    prices.push_back(price);
    price = price * factor;
    price.DiscardDecimal();
    price = price.ToPrecision(3);
  }
  const int expected[] = {200, 210, 221, 233, 245, 258};
  for (int level = 0; level <= 5; ++level) EXPECT_EQ(prices[level], expected[level]) << level;
  EXPECT_EQ(prices[10], 334);
  EXPECT_EQ(prices[20], 564);
}

TEST(BigNumberBalanceTest, PowerAndGoldMultipliers) {
  const BigNumber power_factor(1.015), gold_factor(1.01);
  std::vector<BigNumber> power{1}, gold{1};
  for (int i = 1; i <= 500; ++i) {
    power.push_back(power.back() * power_factor);
    gold.push_back(gold.back() * gold_factor);
  }
  EXPECT_EQ(Repr(power[1]), "10149999999999999 e-16");
  // 10149999999999999^2 = 103022499999999979700000000000001, cut to 17 digits.
  EXPECT_EQ(Repr(power[2]), "10302249999999997 e-16");
  // The tolerance is half a unit in the last decimal of the expected figure: 5e-6 for five
  // decimals, 5e-4 for the three of 144.773.
  EXPECT_NEAR(power[10].ToDouble(), 1.16054, 5e-6);
  EXPECT_NEAR(power[100].ToDouble(), 4.43205, 5e-6);
  EXPECT_EQ(Repr(gold[1]), "10100000000000000 e-16");
  EXPECT_EQ(Repr(gold[2]), "10201000000000000 e-16");
  EXPECT_NEAR(gold[100].ToDouble(), 2.70481, 5e-6);
  EXPECT_NEAR(gold[200].ToDouble(), 7.31602, 5e-6);
  EXPECT_NEAR(gold[500].ToDouble(), 144.773, 5e-4);
  // Entry 0 was built from the int 1 and holds one digit. The first multiplication by a 17-digit
  // factor lifts the precision to 17, where it stays however long the chain grows.
  for (const BigNumber& v : power) EXPECT_EQ(v.Precision(), v == 1 ? 1 : 17);
}

TEST(BigNumberBalanceTest, WeaponDamageAndPriceLadders) {
  const BigNumber damage_factor(1.2f), price_factor(1.4f);
  std::vector<BigNumber> damage{50}, price{100};
  // The fraction goes first, then all but two digits. 75 * 1.2 + 15 = 105 becomes 100. The float
  // 1.4 is held as 1.39999998, so the first price is 239.999998, then 239, then 230; an exact
  // factor would have given 240.
  for (int i = 1; i <= 11; ++i) {
    BigNumber d = damage.back() * damage_factor + 15;
    d.DiscardDecimal();
    damage.push_back(d.ToPrecision(2));
    BigNumber p = price.back() * price_factor + 100;
    p.DiscardDecimal();
    price.push_back(p.ToPrecision(2));
  }
  const int expected_damage[] = {50, 75, 100, 130, 170, 210};
  const int expected_price[] = {100, 230, 420, 680, 1000, 1400};
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(damage[i], expected_damage[i]) << i;
    EXPECT_EQ(price[i], expected_price[i]) << i;
  }
  EXPECT_EQ(damage[10], 590);
  EXPECT_EQ(damage[11], 720);
}

TEST(BigNumberBalanceTest, OreHealthAndGold) {
  const BigNumber gold_factor(1.6);
  std::vector<BigNumber> health{100}, gold{50};
  for (int i = 1; i <= 4; ++i) {
    // The cut to two digits decides the value and the widening to five only pads it: 200 becomes
    // 20 e1, then 20000 e-2. The extra digits give later arithmetic on health more room without
    // changing the amount.
    health.push_back((health.back() * 2).ToPrecision(2).ToPrecision(5));
    // For gold the cut bites from the second step: 80 * 1.6 is about 128, kept as 120, and 120 *
    // 1.6 is about 192, kept as 190.
    BigNumber g = (gold.back() * gold_factor).ToPrecision(2);
    g.DiscardDecimal();
    gold.push_back(g);
  }
  const int expected_health[] = {100, 200, 400, 800, 1600};
  const int expected_gold[] = {50, 80, 120, 190, 300};
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(health[i], expected_health[i]) << i;
    EXPECT_EQ(gold[i], expected_gold[i]) << i;
  }
  EXPECT_EQ(health[4].Precision(), 5);
  EXPECT_EQ(Repr(health[4].ToPrecision(2)), "16 e2");  // mine 1's power requirement
}

// --- the fast path against the arbitrary-size path ---

class BigNumberDifferentialTest : public ::testing::Test {
 protected:
  static constexpr int kPairs = 100'000;

  // Mantissas of 0 to 60 digits (many at 17, many past 38), with or without trailing zeros;
  // exponents mostly near zero, sometimes far out.
  BigNumber RandomValue() {
    const int digit_choice = Pick(10);
    int digits = 0;
    switch (digit_choice) {
      case 0:
        digits = 0;
        break;
      case 1:
      case 2:
        digits = 1 + Pick(5);
        break;
      case 3:
      case 4:
        digits = 17;
        break;
      case 5:
        digits = 18 + Pick(20);
        break;
      case 6:
        // 36 to 39 digits, on both sides of the 38-digit limit for heap-free values, where a
        // mistake in choosing the path is likeliest to show.
        digits = 36 + Pick(4);
        break;
      default:
        digits = 39 + Pick(22);
    }
    std::string text = Pick(2) ? "-" : "";
    if (digits == 0) text += "0";
    for (int i = 0; i < digits; ++i) {
      // The first digit is never 0, so the mantissa really has the chosen number of digits.
      text += static_cast<char>('0' + (i == 0 ? 1 + Pick(9) : Pick(10)));
    }
    if (digits > 1 && Pick(4) == 0) {  // trailing zeros, as padding leaves them
      // Pick(digits) is at most digits - 1, so the leading digit survives and the value cannot
      // turn into zero.
      for (size_t i = text.size() - Pick(digits); i < text.size(); ++i) text[i] = '0';
    }
    // One value in eight gets an exponent from -2000 to 2000, the others from -30 to 30. Near
    // exponents make the digits of the two operands overlap; far ones make one operand vanish
    // beside the other.
    const int32_t exponent = Pick(8) == 0 ? Pick(4001) - 2000 : Pick(61) - 30;
    return *BigNumber::FromParts(text, exponent);
  }

  // Gives 0 to n - 1. n must be positive, since it is the divisor; the cast to unsigned keeps the
  // remainder from going negative.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  // Equal value is not enough: 15 e-1 and 150 e-2 compare equal but behave differently in later
  // arithmetic, so exponent and precision must match too. The comparison itself uses WidePath, so
  // a wrong ordinary operator== cannot hide a mismatch.
  static ::testing::AssertionResult Same(const BigNumber& fast, const BigNumber& wide) {
    if (fast.Exponent() == wide.Exponent() && fast.Precision() == wide.Precision() &&
        BigNumber::WidePath::Compare(fast, wide) == 0) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "fast " << Repr(fast) << ", wide " << Repr(wide);
  }

  // The seed is fixed so that a failure can be repeated, and gtest builds a new fixture for each
  // test, so each one starts the sequence afresh.
  std::mt19937_64 rng_{20240611};
};

TEST_F(BigNumberDifferentialTest, AddSubtractMultiplyDivide) {
  using W = BigNumber::WidePath;
  for (int i = 0; i < kPairs; ++i) {
    const BigNumber a = RandomValue(), b = RandomValue();
    const std::string operands = Repr(a) + ", " + Repr(b);
    ASSERT_TRUE(Same(a + b, W::Add(a, b))) << "add " << operands;
    ASSERT_TRUE(Same(a - b, W::Subtract(a, b))) << "subtract " << operands;
    ASSERT_TRUE(Same(a * b, W::Multiply(a, b))) << "multiply " << operands;
    // Division by zero ends the process when VS_DEBUG is defined, and the hand-written cases cover
    // it otherwise.
    if (!b.IsZero()) {
      ASSERT_TRUE(Same(a / b, W::Divide(a, b))) << "divide " << operands;
    }
  }
}

TEST_F(BigNumberDifferentialTest, ComparisonsAndToPrecision) {
  for (int i = 0; i < kPairs; ++i) {
    const BigNumber a = RandomValue();
    // Half of the pairs share a leading power of ten, where alignment decides.
    const BigNumber b = Pick(2) ? RandomValue() : a.ToPrecision(1 + Pick(45)) + Pick(3) - 1;
    // Only the sign of the reference result counts. The nearby b is a, cut or padded, plus -1, 0
    // or 1, so the order often hangs on the last digits.
    const int wide = BigNumber::WidePath::Compare(a, b);
    ASSERT_EQ(a < b, wide < 0) << Repr(a) << " vs " << Repr(b);
    ASSERT_EQ(a == b, wide == 0) << Repr(a) << " vs " << Repr(b);
    ASSERT_EQ(a > b, wide > 0) << Repr(a) << " vs " << Repr(b);
    // 1 to 45 digits, so both cutting and padding occur, and some results cross from the small
    // form to the large one or back.
    const int n = 1 + Pick(45);
    ASSERT_TRUE(Same(a.ToPrecision(n), BigNumber::WidePath::ToPrecision(a, n)))
        << Repr(a) << " to " << n;
  }
}

// --- no heap for values that fit 128 bits ---

TEST(BigNumberAllocationTest, SeventeenDigitValuesNeverAllocate) {
  // No gtest check may run until counting stops, because building its messages could allocate.
  // Results are kept in locals and examined afterwards.
  StartCountingAllocations();
  BigNumber gold = BigNumber(1.0549999999999999) * 123456789;
  const BigNumber damage = BigNumber(1.2f) * BigNumber(1.015);
  gold += damage;
  gold -= BigNumber::FromParts(5, 3);
  // Even the intermediate fits 128 bits: a 17-digit dividend scaled by 10^17 has 34 digits.
  gold = gold / damage;
  gold = gold.ToPrecision(17);
  gold.DiscardDecimal();
  const bool less = gold < damage;
  const BigNumber copy = gold;
  char digits[40];
  const int count = copy.AbsDigits(digits, sizeof digits);
  // The conversions go through decimal text, so this also requires that text to be built without
  // the heap.
  const double as_double = copy.ToDouble() + damage.ToFloat();
  const std::optional<BigNumber> parsed = BigNumber::Parse("-1.2345678901234567e30");
  const int64_t allocations = StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_FALSE(less);
  EXPECT_GT(count, 0);
  EXPECT_GT(as_double, 0);
  EXPECT_TRUE(parsed.has_value());
}

}  // namespace
