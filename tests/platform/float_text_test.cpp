/*
 * Compares float_text::ToChars and FromChars with std::to_chars and std::from_chars, for double
 * and for float. Ours and Theirs take a value through the same numbered form (0 shortest, 1 fixed,
 * 2 scientific, 3 fixed with a precision, 4 scientific with a precision) and return either the
 * text or a description of the error, so one string comparison covers both outcomes.
 * ExpectSameText and ExpectSameParse run these pairs on edge values, seeded random values and
 * awkward strings supplied by the tests. The last test compares no text and counts heap
 * allocations instead.
 */
#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../support/alloc_counter.h"

namespace {

// The native standard library's own floating-point charconv is the reference: every answer of
// ours must match it character for character, with the same end pointer and error.

template <typename T>
std::string Ours(T value, int form, int precision, size_t room = 1500) {
  std::vector<char> out(room);
  char* first = out.data();
  char* last = first + room;
  std::to_chars_result r{};
  if (form == 0) r = float_text::ToChars(first, last, value);
  if (form == 1) r = float_text::ToChars(first, last, value, std::chars_format::fixed);
  if (form == 2) r = float_text::ToChars(first, last, value, std::chars_format::scientific);
  if (form == 3) r = float_text::ToChars(first, last, value, std::chars_format::fixed, precision);
  if (form == 4) {
    r = float_text::ToChars(first, last, value, std::chars_format::scientific, precision);
  }
  // A failure becomes text holding the error code and the end offset, so two failures match only
  // when both agree. No printed number starts with "error", so a failure cannot pass for a
  // success.
  if (r.ec != std::errc())
    return "error " + std::to_string(int(r.ec)) + " at " + std::to_string(r.ptr - first);
  // to_chars writes no terminating zero, so the length has to come from the returned pointer.
  return std::string(first, r.ptr);
}

template <typename T>
std::string Theirs(T value, int form, int precision, size_t room = 1500) {
  std::vector<char> out(room);
  char* first = out.data();
  char* last = first + room;
  std::to_chars_result r{};
  if (form == 0) r = std::to_chars(first, last, value);
  if (form == 1) r = std::to_chars(first, last, value, std::chars_format::fixed);
  if (form == 2) r = std::to_chars(first, last, value, std::chars_format::scientific);
  if (form == 3) r = std::to_chars(first, last, value, std::chars_format::fixed, precision);
  if (form == 4) r = std::to_chars(first, last, value, std::chars_format::scientific, precision);
  if (r.ec != std::errc())
    return "error " + std::to_string(int(r.ec)) + " at " + std::to_string(r.ptr - first);
  return std::string(first, r.ptr);
}

// Every form the game prints in, with the precisions it asks for (and a few others).
template <typename T>
void ExpectSameText(T value) {
  // Forms 0 to 2 ignore the precision. A failed ASSERT leaves only this function, so the calling
  // test goes on to its next value.
  for (int form = 0; form < 3; form++) {
    ASSERT_EQ(Ours(value, form, 0), Theirs(value, form, 0)) << "form " << form;
  }
  // In scientific form, precision 8 gives 9 significant digits, enough to identify any float, and
  // 16 gives the 17 that a double needs; 17 and 25 go beyond that.
  for (int precision : {0, 1, 3, 8, 16, 17, 25}) {
    ASSERT_EQ(Ours(value, 4, precision), Theirs(value, 4, precision)) << "e" << precision;
  }
  for (int precision : {0, 2, 6}) {
    ASSERT_EQ(Ours(value, 3, precision), Theirs(value, 3, precision)) << "f" << precision;
  }
}

template <typename T>
void ExpectSameParse(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars leaves its output alone on failure. Starting both at 42 therefore exposes a
  // parser that writes zero or infinity while reporting an error.
  T ours = T(42), theirs = T(42);
  const std::from_chars_result a = float_text::FromChars(first, last, ours);
  const std::from_chars_result b = std::from_chars(first, last, theirs);
  ASSERT_EQ(a.ptr - first, b.ptr - first) << text;
  ASSERT_EQ(int(a.ec), int(b.ec)) << text;
  // NaN never equals itself, so it gets its own branch, which compares the sign and leaves the
  // payload bits out.
  if (std::isnan(theirs)) {
    ASSERT_TRUE(std::isnan(ours)) << text;
    ASSERT_EQ(std::signbit(ours), std::signbit(theirs)) << text;
  } else {
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    // Comparing bits tells -0 from 0, which == would treat as equal.
    ASSERT_EQ(std::bit_cast<Bits>(ours), std::bit_cast<Bits>(theirs)) << text;
  }
}

// Values where shortest printing goes wrong first: powers of two and ten, the range's ends,
// subnormals, whole numbers past 2^53 and the neighbours of each.
template <typename T>
std::vector<T> EdgeValues() {
  using L = std::numeric_limits<T>;
  std::vector<T> v = {
      T(0),         -T(0),       L::min(),      L::max(),       L::lowest(),    L::denorm_min(),
      L::epsilon(), T(1) / T(3), T(0.1),        T(0.3),         T(1.055),       T(5e-5),
      T(123456),    T(1e-5),     T(1e-4),       T(1e4),         T(1e5),         T(1e15),
      T(1e16),      T(1e17),     L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN()};
  // Both ends go one step past the range. For double, e runs from -1075, half the smallest
  // subnormal, which rounds to zero, to 1024, which gives infinity.
  for (int e = L::min_exponent - L::digits - 1; e <= L::max_exponent; e++) {
    v.push_back(std::ldexp(T(1), e));
  }
  // Starting 8 below min_exponent10 reaches the subnormals: 1e-315 for double, and 1e-45 for
  // float, which rounds to its smallest subnormal.
  for (int e = L::min_exponent10 - 8; e <= L::max_exponent10; e++) {
    v.push_back(static_cast<T>(std::pow(10.0L, e)));
  }
  // The size is taken before the loop because the loop appends to v; testing v.size() instead
  // would add neighbours of neighbours without end.
  const size_t base = v.size();
  for (size_t i = 0; i < base; i++) {
    if (!std::isfinite(v[i])) continue;
    v.push_back(std::nextafter(v[i], L::infinity()));
    v.push_back(std::nextafter(v[i], -L::infinity()));
  }
  return v;
}

template <typename T>
std::vector<T> RandomValues(int count) {
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 rng(20261224);
  std::vector<T> v;
  // A pass adds one or two values, so the result may hold one more than count.
  while (int(v.size()) < count) {
    // Random bit patterns cover every exponent evenly; short decimals are the common case.
    const T bits = std::bit_cast<T>(Bits(rng()));
    if (std::isfinite(bits)) v.push_back(bits);
    // The cast to int comes before the subtraction because rng() is unsigned and would wrap below
    // zero. Exponents run from -20 to 19.
    const double decimal = double(rng() % 100000) * std::pow(10.0, int(rng() % 40) - 20);
    v.push_back(static_cast<T>(decimal));
  }
  return v;
}

template <typename T>
class FloatTextTest : public ::testing::Test {};
using FloatTypes = ::testing::Types<double, float>;
TYPED_TEST_SUITE(FloatTextTest, FloatTypes);

TYPED_TEST(FloatTextTest, PrintsEdgeValuesAsTheStandardLibrary) {
  for (TypeParam value : EdgeValues<TypeParam>()) {
    SCOPED_TRACE(Theirs(value, 2, 0));
    ExpectSameText(value);
  }
}

TYPED_TEST(FloatTextTest, PrintsRandomValuesAsTheStandardLibrary) {
  for (TypeParam value : RandomValues<TypeParam>(20000)) {
    SCOPED_TRACE(Theirs(value, 2, 0));
    ExpectSameText(value);
  }
}

TYPED_TEST(FloatTextTest, ReadsBackWhatItPrints) {
  for (TypeParam value : RandomValues<TypeParam>(5000)) {
    // Both parsers read our own text and are compared with each other, not with the value that was
    // printed.
    for (int form = 0; form < 3; form++) ExpectSameParse<TypeParam>(Ours(value, form, 0));
    ExpectSameParse<TypeParam>(Ours(value, 4, 20));
  }
}

TYPED_TEST(FloatTextTest, ParsesAsTheStandardLibrary) {
  const std::string long_digits(1000, '7');
  // Each case runs for both types: 1e39 overflows a float but is an ordinary double. The two long
  // e-324 cases lie just above and just below half the smallest double, so one rounds up to it and
  // the other down to zero.
  const char* cases[] = {"", "-", ".", "-.", "+1", " 1", "1 ", "0x10", "0X1p3", "e5", "1e", "1e+",
                         "1e-", "1E5", "1.e5", ".5", "-.5", "5.", "00012", "-0", "0.000e-999999",
                         "1.5e+3x", "1e400", "-1e400", "1e-400", "-1e-400", "2e-324", "3e-324",
                         "2.4703282292062328e-324", "2.4703282292062327e-324", "3.4028236e38",
                         "3.4028235e38", "1e39", "1e-45", "7e-46", "1e-46",
                         "1e99999999999999999999", "1e-99999999999", "0e99999999999", "inf", "-inf",
                         "INF", "infinity", "InFiNiTy", "infinit", "infx", "in", "nan", "-nan",
                         "NaN", "nan(abc)", "nan(", "nan()", "nan(a_1)", "nan(a-1)", "n", "-i",
                         // Halfway between neighbouring doubles: ties go to the even one.
                         "9007199254740993", "9007199254740995",
                         "9007199254740993.000000000000000000001", "1.00000005960464477539062",
                         "1.000000059604644775390625", "1.0000000596046447753906250000001"};
  for (const char* text : cases) ExpectSameParse<TypeParam>(text);
  // More digits than the parser keeps: the dropped ones still decide the rounding.
  ExpectSameParse<TypeParam>(long_digits);
  ExpectSameParse<TypeParam>("0." + long_digits + "e5");
  // 9007199254740993 is 2^53 + 1, halfway between two doubles. The 900 zeros cancel against e-900
  // and keep the tie, while the next case ends in a 1 that lifts it just above halfway, so it must
  // round up.
  ExpectSameParse<TypeParam>("9007199254740993" + std::string(900, '0') + "e-900");
  ExpectSameParse<TypeParam>("9007199254740993" + std::string(900, '0') + "1e-901");
  ExpectSameParse<TypeParam>("0." + std::string(400, '0') + "1");
  ExpectSameParse<TypeParam>(long_digits + "e-1300");
}

TYPED_TEST(FloatTextTest, ParsesOnlyItsRange) {
  // The end pointer stops at the range given, not at the string's end.
  const std::string text = "12.5e3";
  // The prefixes include "12.5e", where the number ends at 12.5 and the e stays unread.
  for (size_t n = 0; n <= text.size(); n++) ExpectSameParse<TypeParam>(text.substr(0, n));
}

TYPED_TEST(FloatTextTest, RefusesTooSmallABuffer) {
  const TypeParam values[] = {TypeParam(0.1), TypeParam(-1234.5), TypeParam(1e30),
                              -std::numeric_limits<TypeParam>::infinity(), TypeParam(0)};
  for (TypeParam value : values) {
    // These sizes fall on both sides of the needed length: shortest 0.1 takes 3 characters, so
    // room 2 fails and room 3 succeeds. 1e30 in fixed form needs 31 and fails throughout.
    for (size_t room = 0; room < 12; room++) {
      for (int form = 0; form < 5; form++) {
        ASSERT_EQ(Ours(value, form, 3, room), Theirs(value, form, 3, room))
            << value << " form " << form << " room " << room;
      }
    }
  }
}

TEST(FloatText, LongPrecisionsPadWithExactZeros) {
  const double values[] = {0.1, 1e300, 5e-324, -2.5};
  for (double value : values) {
    // 5e-324 has exactly 1074 decimals, so fixed precision 1100 ends in 26 padding zeros. 1e300 at
    // precision 1300 takes 1602 characters, hence the room of 3000.
    for (int precision : {760, 800, 1074, 1100, 1300}) {
      ASSERT_EQ(Ours(value, 3, precision, 3000), Theirs(value, 3, precision, 3000)) << value;
      ASSERT_EQ(Ours(value, 4, precision, 3000), Theirs(value, 4, precision, 3000)) << value;
    }
  }
}

// Numbers are printed and read inside frames (the panels' values): never through the heap.
TEST(FloatText, AllocatesNothing) {
  char out[1500];
  // The strings are built before counting starts, since the 900-digit one allocates by itself.
  const std::string texts[] = {"1.5e-3", std::string(900, '7'), "-nan(x)", "1e400"};
  double d = 0;
  float f = 0;
  StartCountingAllocations();
  for (double v : {0.1, 1e300, 5e-324, -2.5e22}) {
    float_text::ToChars(out, out + sizeof out, v);
    float_text::ToChars(out, out + sizeof out, float(v), std::chars_format::fixed);
    float_text::ToChars(out, out + sizeof out, v, std::chars_format::fixed, 1100);
    float_text::ToChars(out, out + sizeof out, v, std::chars_format::scientific, 16);
  }
  // Taken by reference, because copying the long string would allocate and be counted.
  for (const std::string& t : texts) {
    float_text::FromChars(t.data(), t.data() + t.size(), d);
    float_text::FromChars(t.data(), t.data() + t.size(), f);
  }
  EXPECT_EQ(StopCountingAllocations(), 0);
}

}  // namespace
