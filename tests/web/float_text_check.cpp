// Prints a fixed set of numbers in every form the game prints them, and reads back a set of
// texts. Built natively with the standard library's own charconv it is the reference; built
// for wasm it runs float_text on the wasm C library, whose printf and strtod must agree.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#ifdef VS_FLOAT_TEXT_REFERENCE
namespace text {
using std::from_chars;
using std::to_chars;
}  // namespace text
#else
#include "platform/float_text.h"
namespace text {
inline auto to_chars(char* first, char* last, auto value, auto... format) {
  return float_text::ToChars(first, last, value, format...);
}
inline auto from_chars(const char* first, const char* last, auto& value) {
  return float_text::FromChars(first, last, value);
}
}  // namespace text
#endif

namespace {

char g_out[4096];

// std::bit_cast is missing from the wasm build's C++ library.
template <typename To, typename From>
To BitCast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

void Show(const char* form, std::to_chars_result r) {
  if (r.ec != std::errc()) {
    std::printf(" %s:error", form);
    return;
  }
  std::printf(" %s:%.*s", form, int(r.ptr - g_out), g_out);
}

template <typename T>
void Print(T value) {
  char* last = g_out + sizeof g_out;
  Show("p", text::to_chars(g_out, last, value));
  Show("f", text::to_chars(g_out, last, value, std::chars_format::fixed));
  Show("e", text::to_chars(g_out, last, value, std::chars_format::scientific));
  for (int precision : {0, 1, 8, 16, 17}) {
    Show("e.", text::to_chars(g_out, last, value, std::chars_format::scientific, precision));
  }
  for (int precision : {0, 2, 6}) {
    Show("f.", text::to_chars(g_out, last, value, std::chars_format::fixed, precision));
  }
  // Too little room must be refused the same way.
  Show("small", text::to_chars(g_out, g_out + 5, value));
  std::printf("\n");
}

template <typename T>
void Read(const std::string& s) {
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  T value = T(42);
  const auto r = text::from_chars(s.data(), s.data() + s.size(), value);
  const bool nan = std::isnan(value);
  // By name: the numbers of the errors differ between the C libraries.
  const char* error = r.ec == std::errc()                      ? "ok"
                      : r.ec == std::errc::invalid_argument    ? "invalid"
                      : r.ec == std::errc::result_out_of_range ? "out of range"
                                                               : "other";
  std::printf("read %zu %s: %s used %td bits %llx\n", sizeof(T), s.c_str(), error, r.ptr - s.data(),
              nan ? (std::signbit(value) ? 1ull : 0ull) : (unsigned long long)BitCast<Bits>(value));
}

template <typename T>
void Check(std::mt19937_64& rng, int count) {
  using L = std::numeric_limits<T>;
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  std::vector<T> values = {T(0),           -T(0),           L::min(),      L::max(),
                           L::lowest(),    L::denorm_min(), L::infinity(), -L::infinity(),
                           L::quiet_NaN(), T(0.1),          T(1.055)};
  for (int e = L::min_exponent - L::digits - 1; e <= L::max_exponent; e += 3) {
    const T p = std::ldexp(T(1), e);
    values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
  }
  for (int e = L::min_exponent10; e <= L::max_exponent10; e++) {
    // Read from text: long double differs between the two builds, strtod rounds alike.
    const T p = static_cast<T>(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
    values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
  }
  while (int(values.size()) < count) {
    const T bits = BitCast<T>(Bits(rng()));
    if (std::isfinite(bits)) values.push_back(bits);
    values.push_back(
        static_cast<T>(double(rng() % 1000000) * std::pow(10.0, int(rng() % 50) - 25)));
  }
  std::string digits;
  for (T v : values) {
    Print(v);
    // Each printed form reads back, and so do its near misses.
    for (auto format : {std::chars_format::general, std::chars_format::scientific}) {
      auto r = format == std::chars_format::general
                   ? text::to_chars(g_out, g_out + sizeof g_out, v)
                   : text::to_chars(g_out, g_out + sizeof g_out, v, format, 25);
      if (r.ec != std::errc()) continue;
      std::string s(g_out, r.ptr);
      Read<T>(s);
      if (s.size() > 3 && s.find('e') == std::string::npos)
        Read<T>(s.substr(0, s.size() - 1) + "5");
    }
  }
  const std::string many(900, '3');
  const char* texts[] = {"",
                         "-",
                         ".",
                         "+1",
                         " 1",
                         "0x10",
                         "1e",
                         "1e+",
                         ".5",
                         "5.",
                         "-.5",
                         "inf",
                         "-Infinity",
                         "infinit",
                         "nan",
                         "-nan(x_1)",
                         "nan(",
                         "1e400",
                         "1e-400",
                         "2e-324",
                         "3e-324",
                         "1e39",
                         "1e-46",
                         "7e-46",
                         "9007199254740993",
                         "1.000000059604644775390625",
                         "1e99999999999999999999",
                         "0e99999999999"};
  for (const char* t : texts) Read<T>(t);
  Read<T>(many);
  Read<T>("0." + many + "e-300");
  Read<T>("9007199254740993" + std::string(800, '0') + "1e-801");
}

}  // namespace

int main() {
  std::mt19937_64 rng(20261224);
  Check<double>(rng, 6000);
  Check<float>(rng, 6000);
  return 0;
}
