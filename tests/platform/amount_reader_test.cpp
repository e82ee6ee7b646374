// The one reader of amounts from outside: the digit and precision bound, the error texts, and the
// pairs the save stores.
#include "platform/amount_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

std::string Repr(const BigNumber& v) {
  return v.MantissaText() + " e" + std::to_string(v.Exponent());
}

// A read that was to give `repr`, or (with `repr` empty) to be refused with `expected_error`.
void ExpectRead(const std::optional<BigNumber>& v, const std::string& error,
                const std::string& repr, const std::string& expected_error) {
  if (repr.empty()) {
    EXPECT_FALSE(v);
    EXPECT_EQ(error, expected_error);
  } else {
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(Repr(*v), repr);
  }
}

constexpr const char* kNotAnAmount = "not a decimal amount with a 32-bit exponent (such as 1.5e30)";

TEST(AmountReaderTest, TextWithinAndBeyondTheBounds) {
  const std::string max_digits(amount_reader::kMaxDigits, '9');
  const struct {
    std::string text;
    std::string repr;  // empty: refused with `error`
    std::string error;
  } cases[] = {
      {"1.5e30", "15 e29", ""},
      {"-0.25", "-25 e-2", ""},
      {"1e15", "1 e15", ""},  // as written; the console pads it to 17 digits
      {max_digits, max_digits + " e0", ""},
      {"-" + max_digits + "e-7", "-" + max_digits + " e-7", ""},
      {"0e-1999", "0 e-1999", ""},  // a zero held at 2000 digits
      {"1e2147483647", "1 e2147483647", ""},
      {"1e-2147483648", "1 e-2147483648", ""},
      {max_digits + "9", "", "amount has too many digits (2001, max 2000)"},
      {"0." + max_digits, "", "amount has too many digits (2001, max 2000)"},
      {std::string(1000000, '1'), "", "amount has too many digits (1000000, max 2000)"},
      {"0e-2000", "", "amount is held at too many digits (precision 2001, max 2000)"},
      {"0e-100000", "", "amount is held at too many digits (precision 100001, max 2000)"},
      {"1e2147483648", "", kNotAnAmount},
      {"abc", "", kNotAnAmount},
      {"", "", kNotAnAmount},
      {"1e5e5", "", kNotAnAmount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    std::optional<BigNumber> v = amount_reader::FromText(c.text, error);
    ExpectRead(v, error, c.repr, c.error);
  }
}

TEST(AmountReaderTest, StoredPairsWithinAndBeyondTheBounds) {
  const std::string max_digits(amount_reader::kMaxDigits, '7');
  const struct {
    std::string digits;
    int64_t exponent;
    std::string repr;  // empty: refused with `error`
    std::string error;
  } cases[] = {
      {"123", 4, "123 e4", ""},
      {"-0042", 0, "-42 e0", ""},
      {"+" + max_digits, 0, max_digits + " e0", ""},  // the sign is no digit
      {"0", -1999, "0 e-1999", ""},
      {"5", INT_MAX, "5 e2147483647", ""},
      {"5", INT_MIN, "5 e-2147483648", ""},
      {max_digits + "7", 0, "", "amount has too many digits (2001, max 2000)"},
      {"0", -2000, "", "amount is held at too many digits (precision 2001, max 2000)"},
      {"5", int64_t(INT_MAX) + 1, "", "amount exponent 2147483648 is beyond 32 bits"},
      {"5", int64_t(INT_MIN) - 1, "", "amount exponent -2147483649 is beyond 32 bits"},
      {"1.5", 0, "", "amount digits are not a signed run of decimal digits"},
      {"", 0, "", "amount digits are not a signed run of decimal digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits.substr(0, 40) + " e" + std::to_string(c.exponent));
    std::string error;
    std::optional<BigNumber> v = amount_reader::FromParts(c.digits, c.exponent, error);
    ExpectRead(v, error, c.repr, c.error);
  }
}

// Arithmetic keeps the larger operand precision, so amounts within the bound stay within it and
// whatever the game computes from them the save can read back.
TEST(AmountReaderTest, ArithmeticOnBoundedAmountsStaysWithinTheBound) {
  std::string error;
  const BigNumber widest = *amount_reader::FromText(std::string(2000, '9'), error);
  const BigNumber held_zero = *amount_reader::FromText("0e-1999", error);
  const BigNumber small = BigNumber(1.5);
  for (const BigNumber& v : {widest + widest, widest * widest, widest / small, held_zero + small,
                             held_zero * widest, small - widest}) {
    EXPECT_TRUE(amount_reader::InBounds(v, error)) << error;
  }
}

}  // namespace
