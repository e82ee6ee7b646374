// Float text against the standard library's own charconv: any text reads to the same value, end
// and error; the leading bytes taken as a double and as a float print alike in every form.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "platform/float_text.h"

namespace {

template <typename T>
void CheckRead(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  T ours = T(42), theirs = T(42);
  const std::from_chars_result a = float_text::FromChars(first, last, ours);
  const std::from_chars_result b = std::from_chars(first, last, theirs);
  const bool same_value =
      (std::isnan(ours) && std::isnan(theirs) && std::signbit(ours) == std::signbit(theirs)) ||
      std::memcmp(&ours, &theirs, sizeof ours) == 0;
  fuzz::Check(a.ptr == b.ptr && a.ec == b.ec && same_value,
              "read differs from from_chars: '" + std::string(text) + "'");
}

template <typename T, typename... Format>
void CheckPrint(T value, const char* form, Format... format) {
  char ours[1600], theirs[1600];
  // Room from the fuzzer's own bytes too, so a buffer that is too short is checked.
  for (size_t room : {sizeof ours, size_t(4), size_t(12), size_t(24)}) {
    const std::to_chars_result a = float_text::ToChars(ours, ours + room, value, format...);
    const std::to_chars_result b = std::to_chars(theirs, theirs + room, value, format...);
    const bool same = a.ec == b.ec && a.ptr - ours == b.ptr - theirs &&
                      (a.ec != std::errc() || std::memcmp(ours, theirs, size_t(a.ptr - ours)) == 0);
    fuzz::Check(same, std::string("print differs from to_chars in form ") + form + ": " +
                          std::string(theirs, b.ec == std::errc() ? b.ptr : theirs));
  }
}

template <typename T>
void CheckPrints(T value, int precision) {
  CheckPrint(value, "plain");
  CheckPrint(value, "fixed", std::chars_format::fixed);
  CheckPrint(value, "scientific", std::chars_format::scientific);
  CheckPrint(value, "fixed with precision", std::chars_format::fixed, precision);
  CheckPrint(value, "scientific with precision", std::chars_format::scientific, precision);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  CheckRead<double>(text);
  CheckRead<float>(text);
  if (size >= sizeof(double) + 1) {
    double d;
    float f;
    std::memcpy(&d, data, sizeof d);
    std::memcpy(&f, data, sizeof f);
    const int precision = int(data[sizeof d]) % 40 - 2;  // a negative one included
    CheckPrints(d, precision);
    CheckPrints(f, precision);
  }
  return 0;
}
