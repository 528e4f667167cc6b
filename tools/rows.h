// What worksheet-batch makes of the texts of its input's rows, apart from
// the header (tools/header_match.h): which row is a bad row, and which
// text a spreadsheet would run as a formula. The page's CSV of deals
// (web/deal_csv.cpp) reads its files with the same checks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv.h"

namespace batch {

// Why a text is not UTF-8 ("bytes that are not ..."), naming `encoding`,
// the input's (empty: UTF-8); nothing when it is.
std::optional<std::string> not_text(std::string_view text, const std::string& encoding);

// What makes a record a bad row, apart from malformed CSV: a field count
// other than the header's `width`, or bytes that are not text, the latter's
// message followed by `hint` where the input is taken as UTF-8. `line` is
// where the record starts.
std::optional<csv::Error> bad_row(const std::vector<std::string>& row, std::size_t width, long line,
                                  const std::string& encoding, std::string_view hint);

// Whether a text would start a formula in a spreadsheet: it is not a number
// as the worksheet writes numbers (with `decimal`) and starts with '=',
// '+', '-', '@', a tab or a CR.
bool formula_like(std::string_view text, std::string_view decimal);

}  // namespace batch
