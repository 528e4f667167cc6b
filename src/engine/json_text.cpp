/*
 * Appends a text to the caller's string as a quoted JSON string, copying unescaped runs whole and
 * breaking them only at bytes that need an escape.
 */
#include "engine/json_text.h"

namespace engine {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Runs of plain bytes go in at once.
  std::size_t plain = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and pass for control
    // characters.
    const auto c = static_cast<unsigned char>(text[k]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    out.append(text, plain, k - plain);
    plain = k + 1;
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n' || c == '\r' || c == '\t') {
      out.push_back('\\');
      out.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : 't');
    } else {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  out.append(text, plain, text.size() - plain);
  out.push_back('"');
}

}  // namespace engine
