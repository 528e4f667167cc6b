// Shared by the fuzz harnesses: the entry point that libFuzzer (or the
// standalone corpus runner) calls, and how a harness reports a broken
// property: a message on stderr and an abort, which libFuzzer records as a
// crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace harness {

[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "\n*** broken property: %s\n", what.c_str());
  std::abort();
}

// The decimal separators that the harnesses try: the default, the comma, and
// three that lie outside ASCII or are unusual (arabic decimal separator,
// middle dot, apostrophe).
inline constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB", "\xC2\xB7", "'"};
inline constexpr std::size_t kSeparatorCount = sizeof(kSeparators) / sizeof(kSeparators[0]);

// A text for messages: printable ASCII as it is, everything else as \xNN.
inline std::string shown(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

}  // namespace harness
