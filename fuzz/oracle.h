// Reference rules for reading and writing the worksheet's numbers, written
// from the rules themselves and independently of src/engine, so that the
// fuzz harnesses can compare the engine with them value for value.
//
// Where the engine takes its powers of ten from a generated table, these
// take them from the C library's correctly rounded reading of "1e<k>"; where
// the engine works on the bits of an extended value, these use frexpl and
// nearbyintl. Both sides must agree bit for bit (the sign of zero included).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oracle {

using ext = long double;

// Reading a number: nothing for a rejected text.
std::optional<ext> read_number(std::string_view text, std::string_view separator);

// Only the grammar of reading a number (no range): whether the text has the
// shape [blanks][sign](digits [sep digits] | sep digits | sep)[E[sign]exp-digits][blanks]
// with the exponent digits taken while the exponent is below 500.
bool number_grammar(std::string_view text, std::string_view separator);

// Reading a 32-bit integer: nothing for a rejected text.
std::optional<std::int32_t> read_integer(std::string_view text);

// Writing a number with 15 significant digits. Nothing in the one corner
// that the rules leave open (a leading-digit integer still at 10^18 after
// the division by ten).
std::optional<std::string> write_number(ext value, std::string_view separator);

// The two values have the same bits (so 0 and -0 differ, and any NaN differs).
bool same(ext a, ext b);

// The value's 80 significant bits as 20 hex digits, sign and exponent first.
std::string hex(ext value);

}  // namespace oracle
