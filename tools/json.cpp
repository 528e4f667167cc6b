/*
 * Tests and writes the pieces of a JSON text, appending strings and numbers to a buffer the caller
 * owns. Neither writer tests its input, so the checks must come first: is_utf8 before
 * append_string, and written_number before append_number with the same separator. No state is kept
 * between calls.
 */
#include "tools/json.h"

namespace json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i`; returns where they end.
std::size_t skip_digits(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

}  // namespace

// Takes one character per pass. The lead byte fixes the length and narrows the second byte's
// range; later bytes need only 80 to BF. E0 80 80 fails because 80 is below A0. Leads 80 to C1 and
// F5 to FF fit no branch and fail.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;       // overlong
      if (lead == 0xED) high = 0x9F;      // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;       // overlong
      if (lead == 0xF4) high = 0x8F;      // above U+10FFFF
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out.push_back(kHex[(c >> 4) & 0xF]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

bool written_number(std::string_view text, std::string_view separator) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digits = i;
  i = skip_digits(text, i);
  if (i == digits || (text[digits] == '0' && i - digits > 1)) return false;
  if (!separator.empty() && text.substr(i).starts_with(separator)) {
    const std::size_t fraction = i + separator.size();
    i = skip_digits(text, fraction);
    if (i == fraction) return false;
  }
  if (i < text.size() && text[i] == 'E') {
    ++i;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t exponent = i;
    i = skip_digits(text, i);
    if (i == exponent) return false;
  }
  // Whatever the steps above did not consume makes the text no number, such as the "x" of "12x" or
  // a second separator.
  return i == text.size();
}

void append_number(std::string& out, std::string_view text, std::string_view separator) {
  // An empty separator must not reach find, which would match it at 0 and put a '.' before the
  // first digit.
  const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  if (at == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.append(text.substr(0, at));
  out.push_back('.');
  out.append(text.substr(at + separator.size()));
}

}  // namespace json
