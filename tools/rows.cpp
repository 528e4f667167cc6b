/*
 * Checks the fields of a parsed row and spots texts that a spreadsheet would run. bad_row compares
 * the field count first, then sends the fields left to right through not_text and returns at the
 * first problem, so a row gives at most one error. The functions keep no state between calls.
 */
#include "tools/rows.h"

#include <algorithm>

#include "tools/json.h"
#include "tools/message.h"

namespace batch {

std::optional<std::string> not_text(std::string_view text, const std::string& encoding) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // most fields hold nothing else
      ++i;
      continue;
    }
    const std::size_t length = tools::utf8_length(text, i);
    if (length == 0) {
      if (!encoding.empty()) return "bytes that are not " + encoding + " text";
      // Quotes at most four bytes, fewer near the end: a bad byte at index 9 of 10 gives one.
      return "bytes that are not UTF-8 (" + std::string(text.substr(i, std::min<std::size_t>(4, text.size() - i))) +
             ")";
    }
    i += length;
  }
  return std::nullopt;
}

std::optional<csv::Error> bad_row(const std::vector<std::string>& row, std::size_t width, long line,
                                  const std::string& encoding, std::string_view hint) {
  if (row.size() != width) {
    // Column 0 means the row as a whole; real columns count from 1.
    return csv::Error(line, 0,
                      std::to_string(row.size()) + (row.size() == 1 ? " field" : " fields") + ", but the header has " +
                          std::to_string(width));
  }
  for (std::size_t column = 0; column < row.size(); ++column) {
    if (const std::optional<std::string> problem = not_text(row[column], encoding)) {
      return csv::Error(line, static_cast<long>(column + 1), *problem + (encoding.empty() ? std::string(hint) : ""));
    }
  }
  return std::nullopt;
}

bool formula_like(std::string_view text, std::string_view decimal) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r') &&
         !json::written_number(text, decimal);
}

}  // namespace batch
