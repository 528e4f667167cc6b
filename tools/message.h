// Texts from the input as a message shows them on a terminal: every byte
// that is not part of a printable UTF-8 character is escaped, so that a
// message is never cut (at a NUL), never garbled by bytes of another
// encoding, and never drives the terminal (control characters).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

// The length of the well-formed UTF-8 character at `i` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
inline std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = at(i);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = i + 1; k < i + length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
  }
  if (length == 3 && ((lead == 0xE0 && at(i + 1) < 0xA0) || (lead == 0xED && at(i + 1) >= 0xA0))) return 0;
  if (length == 4 && ((lead == 0xF0 && at(i + 1) < 0x90) || (lead == 0xF4 && at(i + 1) >= 0x90))) return 0;
  return length;
}

// Tab, CR and LF as \t, \r and \n; other C0 and C1 control characters and
// DEL as \u00XX; a byte that is not part of well-formed UTF-8 as \xHH; a
// backslash stays one, since the escapes are for reading, not parsing.
inline std::string shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const auto escape = [&](std::string_view lead, unsigned value) {
      out += lead;
      out.push_back(kHex[(value >> 4) & 0xF]);
      out.push_back(kHex[value & 0xF]);
    };
    if (byte < 0x80) {
      if (byte == '\t')
        out += "\\t";
      else if (byte == '\n')
        out += "\\n";
      else if (byte == '\r')
        out += "\\r";
      else
        escape("\\u00", byte);
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      escape("\\x", byte);
      ++i;
      continue;
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      escape("\\u00", static_cast<unsigned char>(text[i + 1]));  // C1 control
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace tools
