// Amounts from text and from the save's digit and exponent pairs: what is read, written as the
// save writes it and read again is the same value at the same precision; amounts within the
// bounds stay within them through arithmetic and give short display texts.
#include <cstring>

#include "core/number_format.h"
#include "fuzz_check.h"
#include "platform/amount_reader.h"

namespace {

std::string Repr(const BigNumber& v) {
  return v.MantissaText() + "e" + std::to_string(v.Exponent()) + " at " +
         std::to_string(v.Precision());
}

// The stored pair read back gives the very same amount, through both readers.
void CheckStoredPair(const BigNumber& v) {
  std::optional<BigNumber> back = BigNumber::FromParts(v.MantissaText(), v.Exponent());
  fuzz::Check(back && Repr(*back) == Repr(v), "pair read back differs: " + Repr(v));
  std::optional<BigNumber> parsed =
      BigNumber::Parse(v.MantissaText() + "e" + std::to_string(v.Exponent()));
  fuzz::Check(parsed && Repr(*parsed) == Repr(v), "text read back differs: " + Repr(v));
}

void CheckBounded(const BigNumber& v) {
  CheckStoredPair(v);
  std::string error;
  const std::string repr = Repr(v);
  fuzz::Check(amount_reader::FromParts(v.MantissaText(), v.Exponent(), error).has_value(),
              "bounded amount refused as a pair: " + repr + ": " + error);
  const BigNumber step(1.5);
  for (const BigNumber& r : {v + v, v - step, v * v, v * step, step / (v.IsZero() ? step : v)}) {
    fuzz::Check(amount_reader::InBounds(r, error), "arithmetic left the bounds: " + repr);
  }
  // Sign, 64 digits, point, exponent marker and sign, ten exponent digits.
  constexpr size_t kLongestText = 80;
  fuzz::Check(BigNumber_change(v).size() <= kLongestText, "display text too long: " + repr);
  fuzz::Check(FormatWithDigitLimit(v, 0).size() <= kLongestText, "plain text too long: " + repr);
  SpecialNumberConversion(BigNumber_change(v));
  Encry(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  if (std::optional<BigNumber> v = BigNumber::Parse(text)) CheckStoredPair(*v);
  std::string error;
  if (std::optional<BigNumber> v = amount_reader::FromText(text, error)) {
    CheckBounded(*v);
  } else {
    fuzz::Check(!error.empty(), "refused without a reason");
  }
  // The same bytes as a save's pair: an exponent, then the digit text.
  int32_t exponent = 0;
  if (size < sizeof exponent) return 0;
  std::memcpy(&exponent, data, sizeof exponent);
  error.clear();
  if (std::optional<BigNumber> v =
          amount_reader::FromParts(text.substr(sizeof exponent), exponent, error)) {
    CheckBounded(*v);
  } else {
    fuzz::Check(!error.empty(), "pair refused without a reason");
  }
  return 0;
}
