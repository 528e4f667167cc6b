// A text as a JSON string (RFC 8259), the one writer of the engine's
// working, the analysis' JSON and the tools' JSON Lines: quoted, with '"'
// and '\\' escaped, a newline, return and tab as \n, \r and \t, the other
// control characters as \u00XX; every other byte as it is (the caller's
// UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace engine {

void append_json_string(std::string& out, std::string_view text);

}  // namespace engine
