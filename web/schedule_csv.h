// The loan's schedule by month as CSV, as the page's "Export schedule CSV"
// writes it: a header "month,payment,interest,principal,balance" and a
// row a month, in the convention of the page's CSV of deals
// (web/deal_csv.h): with the decimal separator "." the delimiter is ',',
// with "," it is ';' and every figure's decimal point is a comma.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"

namespace schedule_csv {

std::string write(const std::vector<analysis::Month>& schedule, std::string_view decimal);

}  // namespace schedule_csv
