// Reading and writing the numbers of the worksheet's cells.
//
// Reading a number (text -> extended). Blanks are the space character only.
//   [blanks] [+|-] digits [sep digits] [(E|e) [+|-] exponent digits] [blanks]
// At least one digit or the separator must stand in the mantissa ("." and
// "-." read as 0 and -0). Exponent digits are taken while the exponent read
// so far is below 500 (so it never exceeds 4999); no exponent digits give 0
// ("1E" and "1e-" read as 1). The digits form an integer M (each step
// rounded to extended), scaled by 10^n with the factors 10^(n mod 32),
// 10^(32((n div 32) mod 16)) and 10^(512(n div 512)), each product rounded to
// extended; for n < 0 the same factors divide, and -n >= 5120 gives 0.
// A "-" sign negates, so "-0" reads as a negative zero. M or a product
// beyond the extended range rejects the text; a tiny result becomes denormal
// or zero. The separator is one character, given as its UTF-8 bytes; it may
// lie outside ASCII (an empty one stands for the default ".", for reading
// and writing alike). Nothing here throws, allocates, or touches the
// floating-point environment except the read_* wrappers, which throw the
// conversion failure with the whole text in its message.
//
// Reading an integer (text -> signed 32 bits): [blanks] [+|-] then either
// "$", "x", "X", "0x" or "0X" and hexadecimal digits up to FFFFFFFF (taken as
// two's complement; "-" negates modulo 2^32), or decimal digits within
// -2147483648..2147483647. Nothing may follow, not even a blank.
//
// Writing a number (extended -> text): the general format with 15
// significant digits; zero of either sign and magnitudes below the smallest
// normal extended value are "0"; plain layout for magnitudes from 0.0001 up
// to below 1E15, otherwise d.dddE-x / dE15 style (no "+", no leading zero in
// the exponent); the given separator, never a thousands separator. The
// digits are not correctly rounded ones: |v| is scaled by the same factors
// to an 18-digit integer S (rounded), and S's 16th digit decides, so digits
// 16 to 18 of 499.5 and more already round up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/xfloat.h"

namespace engine {

std::optional<ext> parse_number(std::string_view text, std::string_view separator) noexcept;
std::optional<std::int32_t> parse_integer(std::string_view text) noexcept;

// As above, but a rejected text throws the conversion failure.
ext read_number(std::string_view text, std::string_view separator);
std::int32_t read_integer(std::string_view text);

std::string write_number(ext value, std::string_view separator);

// The most bytes that writing a number gives with a separator of
// `separator_size` bytes: "-", 15 digits, the separator and "E-4932".
constexpr std::size_t max_number_text(std::size_t separator_size) noexcept { return 22 + separator_size; }

// As write_number, into the caller's buffer, which must hold
// max_number_text(separator.size()) bytes; returns the number of bytes
// written (no terminating NUL). Neither throws nor allocates.
std::size_t write_number_to(char* out, ext value, std::string_view separator) noexcept;

}  // namespace engine
