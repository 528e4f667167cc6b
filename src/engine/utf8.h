// Code points of the UTF-8 texts that cells hold. A byte that does not
// start or continue a well-formed sequence counts as one character.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::utf8 {

// Bytes of the character that starts at text[i] (i < text.size()).
inline std::size_t char_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::size_t n = 1;
  while (n < length && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
    ++n;
  }
  return n == length ? length : 1;
}

// Where the last character of a non-empty text starts.
inline std::size_t last_char_start(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return char_length(text, start) == text.size() - start ? start : text.size() - 1;
}

// The code point of the character that starts at text[i].
inline char32_t code_point(std::string_view text, std::size_t i) {
  const std::size_t length = char_length(text, i);
  const auto lead = static_cast<unsigned char>(text[i]);
  if (length == 1) return lead;
  char32_t code = lead & (0x7Fu >> length);
  for (std::size_t k = i + 1; k < i + length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3Fu);
  }
  return code;
}

// The text is exactly one character.
inline bool is_one_char(std::string_view text) { return !text.empty() && char_length(text, 0) == text.size(); }

}  // namespace engine::utf8
