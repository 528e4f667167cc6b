// The analysis as a JSON object (RFC 8259), as worksheet-batch writes it
// under "analysis": the summary's fields of analysis/fields.h that are
// written in JSON, in its order (hold_years, invested, payment, irr, ...),
// then years: [{the year's fields, likewise}], then, where an offer was
// asked (Result::offer), offer: {its fields likewise, notes: [...]}, then
// notes: [...].
// Figures are strings ("-1234.50", "12.34") or null; hold_years, payoff_month
// and year are integers or null. The notes must be UTF-8 (the texts they
// quote are the caller's).
#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis.h"

namespace analysis {

void append_json(std::string& out, const Result& result);

// The offer of `result` (Result::offer, which must be there) as the JSON
// object append_json writes under "offer".
void append_offer_json(std::string& out, const Result& result);

// `text` as a JSON string, quoted, with '"', '\\' and the control
// characters escaped (a line feed, CR and tab as \n, \r and \t, the others
// as \u00XX); other bytes as they are (the caller's UTF-8).
void append_json_string(std::string& out, std::string_view text);

}  // namespace analysis
