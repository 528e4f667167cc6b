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
#include "engine/json_text.h"

namespace analysis {

void append_json(std::string& out, const Result& result);

// The offer of `result` (Result::offer, which must be there) as the JSON
// object append_json writes under "offer".
void append_offer_json(std::string& out, const Result& result);

// `text` as a JSON string (engine/json_text.h).
using engine::append_json_string;

}  // namespace analysis
