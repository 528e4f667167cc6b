/*
 * Scans text with a moving index that must reach the end for the text to pass; append_number does
 * not check again, so its callers run written_number first.
 */
#include "tools/json.h"

#include "tools/message.h"

namespace json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i`; returns where they end.
std::size_t skip_digits(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

}  // namespace

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = tools::utf8_length(text, i);
    // A length of 0 would also leave i in place and loop forever.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool written_number(std::string_view text, std::string_view separator) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digits = i;
  i = skip_digits(text, i);
  // For "012" the run is 3 digits long, so its leading zero, which JSON forbids, is refused.
  if (i == digits || (text[digits] == '0' && i - digits > 1)) return false;
  // Any text starts with an empty separator, so without the first test "12" would fail for want of
  // a fraction.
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
  // "1e5" stops at index 1 of 3 and is refused.
  return i == text.size();
}

void append_number(std::string& out, std::string_view text, std::string_view separator) {
  // An empty separator would be found at 0 and put a '.' before the digits.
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
