/*
 * Pins the exact texts and codes that the number formatting functions produce, mostly through
 * tables whose rows pair an input with its expected output. Amounts go through a digit limit and
 * unit suffixes, and the resulting text can then have its decimal point folded into letters.
 * Scores take a separate path, packed into an int and unpacked again with five leading digits
 * kept. The last test runs typical values through the formatters and the score encoder while
 * counting heap allocations.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../support/alloc_counter.h"

namespace {

// Text that does not parse becomes a default BigNumber instead of stopping the test, so a mistyped
// table entry shows up only as a mismatch in its row.
BigNumber N(std::string_view text) { return BigNumber::Parse(text).value_or(BigNumber()); }

// From 1 up to 999 a positive amount loses its fraction (12.7 gives "12"), while below 1 the
// fraction is kept. FromParts takes a mantissa and a power of ten, so (15, 2) is 1500.
TEST(NumberFormatTest, AmountText) {
  const struct {
    BigNumber value;
    std::string text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1k"},
      {1200, "1.2k"},
      {1234, "1.23k"},
      {1999, "1.99k"},  // truncated, never rounded up
      {12345, "12.34k"},
      {123456, "123.45k"},
      {1234567, "1.23M"},
      {123456789, "123.45M"},
      {1000000000, "1G"},
      {N("12.7"), "12"},
      {N("0.5"), "0.5"},
      {N("0.05"), "0.05"},
      {N("0.125"), "0.125"},
      {BigNumber(1.055), "1"},
      {BigNumber::FromParts(15, 2), "1.5k"},
      {BigNumber::FromParts(20000, -2), "200"},  // an ore health carried at five digits
      {BigNumber::FromParts(1, 3), "1k"},
      {N("1e24"), "1Y"},
      {N("999e24"), "999Y"},
      {N("1e26"), "100Y"},
      {N("1e27"), "1e+27"},  // past the last unit
      {N("1.234e30"), "1.23e+30"},
      {N("123456789012345678901234567890123456789012345"), "1.2345e+44"},
      {N("-5"), "-5"},
      {N("-12.7"), "-12.7"},
      // The minus sign counts towards the digit limit, so negatives keep one more digit.
      {-1234, "-1234"},
      {-100000, "-100k"},
      // Far exponents and long mantissas still give short texts: below 1 the fraction shows up
      // to 64 digits, then scientific notation.
      {N("1e-63"), "0.000000000000000000000000000000000000000000000000000000000000001"},
      {N("1e-64"), "1e-64"},
      {N("1e-2000000000"), "1e-2000000000"},
      {N("-1e-2147483648"), "-1e-2147483648"},
      {N("1e2147483647"), "1e+2147483647"},
      {N("0." + std::string(2000, '3')), "3." + std::string(63, '3') + "e-1"},
      {N(std::string(2000, '9')), "9.999e+1999"},
  };
  for (const auto& c : cases) EXPECT_EQ(BigNumber_change(c.value), c.text) << c.text;
}

TEST(NumberFormatTest, DigitLimitAndDisplayConfiguration) {
  const std::string_view two_units[] = {"a", "b"};
  // With only two units the end of the list is easy to reach: 1234567 still gets "b", but
  // 1234567890 would need a third unit and turns scientific.
  const NumberDisplay custom{two_units, ',', "E"};
  const struct {
    BigNumber value;
    // Zero lifts the limit. The zero before the point counts as a digit, so 0.123 needs a limit of
    // 4 and becomes "1.23e-1" at 3.
    int limit;
    NumberDisplay display;
    std::string text;
  } cases[] = {
      {1234567, 0, {}, "1234567"},  // no limit: plain digits
      {N("1e30"), 0, {}, "1" + std::string(30, '0')},
      {N("1e63"), 0, {}, "1" + std::string(63, '0')},  // the most digits without a limit
      {N("1e64"), 0, {}, "1e+64"},
      {N("1e-2000000000"), -5, {}, "1e-2000000000"},
      {N("1.5"), 3, {}, "1.5"},
      {N("0.005"), 2, {}, "5e-3"},
      {N("0.05"), 2, {}, "5e-2"},
      {N("0.5"), 1, {}, "5e-1"},
      {N("0.123"), 4, {}, "0.123"},
      {N("0.123"), 3, {}, "1.23e-1"},
      {BigNumber::FromParts(1, 4), 1, {}, "10k"},  // padded to the leading group
      {1234, 3, custom, "1,23a"},
      {1234567, 4, custom, "1,234b"},
      {1234567890, 3, custom, "1,23E+9"},
      {120, 2, custom, "1,2E+2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWithDigitLimit(c.value, c.limit, c.display), c.text) << c.text;
  }
}

// The digits on both sides of the first point merge with it into two letters: A to J stand for 0
// to 9 before it, K to T after it. In "12.34k" the "2.3" becomes "CN". Without a digit on each
// side the text stays unchanged.
TEST(NumberFormatTest, LetterFolding) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"12.34k", "1CN4k"}, {"1.5k", "BPk"}, {"7.0", "HK"},     {"-1.5", "-BP"},
      {"123", "123"},      {".5", ".5"},    {"5.", "5."},      {"", ""},
      {"1.2.3", "BM.3"},   {"a.b", "a.b"},  {"99.9M", "9JTM"},
  };
  for (const auto& c : cases) EXPECT_EQ(SpecialNumberConversion(c.in), c.out) << c.in;
}

// From 100000 up, the code is the power of ten times 100000 plus the first five digits: 123456789
// is 12345 x 10^4, hence 412345. A code too large for an int is held at the maximum.
TEST(NumberFormatTest, ScoreEncoding) {
  const struct {
    BigNumber value;
    int code;
  } cases[] = {
      {0, 0},
      {N("12.9"), 12},
      {9999, 9999},
      {99999, 99999},
      {100000, 110000},
      {123456789, 412345},
      {N("1e30"), 2610000},
      {BigNumber::FromParts(1, 30000), std::numeric_limits<int>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(Encry(c.value), c.code) << c.code;

  // Codes grow with the amount.
  int previous = -1;
  for (const BigNumber& v : {N("1"), N("99999"), N("100000"), N("999999"), N("1e6"), N("5e20")}) {
    EXPECT_GT(Encry(v), previous);
    previous = Encry(v);
  }
}

// Digits past the fifth are lost in the code, so 123456789 comes back as 123450000 and the round
// trip is compared at five digits.
TEST(NumberFormatTest, ScoreDecodingRebuildsTheParts) {
  const BigNumber decoded = Uncry(412345);
  EXPECT_EQ(decoded.MantissaText(), "12345");
  EXPECT_EQ(decoded.Exponent(), 4);
  EXPECT_EQ(Uncry(99999), 99999);
  EXPECT_EQ(Uncry(110000).MantissaText(), "10000");
  EXPECT_EQ(Uncry(0), 0);
  for (int amount : {5, 99999, 100000, 123456789, 2000000000}) {
    EXPECT_EQ(Uncry(Encry(amount)), BigNumber(amount).ToPrecision(5)) << amount;
  }
}

// Part seconds are dropped and minutes run past 59 without hours. Exactly zero gives an empty
// text, but 0.5 still shows "0 : 00".
TEST(NumberFormatTest, CountdownText) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {
      {0.0f, ""},       {59.9f, "0 : 59"},     {600.0f, "10 : 00"},   {65.0f, "1 : 05"},
      {0.5f, "0 : 00"}, {3599.99f, "59 : 59"}, {6000.0f, "100 : 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToTime(c.seconds), c.text) << c.seconds;
}

TEST(NumberFormatTest, DecimalText) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {2.5f, "2.5"},      {3.0f, "3"},   {0.125f, "0.12"},  // half to even
      {0.375f, "0.38"},   {1.005f, "1"},                    // the float lies just below 1.005
      {12.345f, "12.35"},                                   // ... and this one just above 12.345
      {0.1f, "0.1"},      {0.3f, "0.3"}, {100.0f, "100"},  {-1.5f, "-1.5"}, {-0.001f, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
}

TEST(NumberFormatTest, TypicalTextsStayOffTheHeap) {
  // Inputs are built before counting starts, so that parsing and multiplying do not count.
  const BigNumber gold = BigNumber(1.0549999999999999) * 123456789;
  const BigNumber small = N("0.05");
  StartCountingAllocations();
  const std::string amount = BigNumber_change(gold);
  const std::string fraction = BigNumber_change(small);
  const std::string folded = SpecialNumberConversion(amount);
  const std::string time = FloatToTime(125.5f);
  const std::string decimal = FormatFloat(0.125f);
  const int code = Encry(gold);
  // Counting ends before the expectations, whose own allocations would otherwise be included.
  const int64_t allocations = StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(amount, "130.24M");
  EXPECT_EQ(fraction, "0.05");
  EXPECT_EQ(folded, "13AM4M");
  EXPECT_EQ(time, "2 : 05");
  EXPECT_EQ(decimal, "0.12");
  EXPECT_EQ(code, 413024);
}

}  // namespace
