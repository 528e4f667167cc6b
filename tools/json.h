// JSON texts for worksheet-batch's JSON Lines output (RFC 8259).
//
// Strings are written by analysis::append_json_string (analysis/json.h),
// the one JSON string writer of the programs and the page; their bytes
// must be well-formed UTF-8 (is_utf8). Numbers: a cell's text that the
// worksheet could have written as a number (see written_number) becomes a
// JSON number with the same digits.
#pragma once

#include <string>
#include <string_view>

namespace json {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), by tools::utf8_length.
bool is_utf8(std::string_view text);

// Whether `text` has the form in which the worksheet writes a number, with
// the decimal separator `separator`: an optional '-', digits without a
// leading zero (a lone "0" aside), optionally the separator and digits,
// optionally 'E', an optional '-' and digits. "12", "0", "-3.5", "1.5E-7"
// and "2E20" are; "", "00", "1.", ".5", "+1", "1e5", "INF" and "NAN" are not.
bool written_number(std::string_view text, std::string_view separator);

// Appends a written number (written_number) as a JSON number: the same
// digits, the separator as '.'.
void append_number(std::string& out, std::string_view text, std::string_view separator);

}  // namespace json
