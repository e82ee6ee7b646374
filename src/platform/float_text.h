// Text of floating-point numbers with the exact rules of std::to_chars and std::from_chars, built
// on the C library's exact printf and strtod so that every standard library we ship with (some
// lack the floating-point overloads) prints and reads numbers alike. No heap allocation.
//
// The game runs in the "C" locale: printf's radix character is '.'.
#pragma once

#include <charconv>

namespace float_text {

// The shortest text that reads back as `value`, in fixed or scientific notation, whichever is
// shorter (fixed on a tie); a whole number in fixed notation is printed exactly.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);

// The shortest text in the one notation `format` names (fixed or scientific).
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);

// Exactly `precision` digits after the point, correctly rounded (fixed or scientific).
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format,
                             int precision);

// Reads the longest prefix of [first, last) in the general grammar: an optional '-', decimal
// digits with an optional point and exponent, or "inf", "infinity", "nan", "nan(chars)" in any
// case; no leading whitespace, '+' or hex. A value beyond the type's range (rounding to infinity,
// or to zero from nonzero digits) leaves `value` alone and gives errc::result_out_of_range.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

}  // namespace float_text
