// Reads deals, one a line, as analysis_driver.cpp reads them, followed by
// the four targets' texts:
//   ... extra_principal target_cash_flow target_cash_on_cash
//   target_debt_cover target_cap_rate
// and writes each one's analysis, with its offer, as one JSON line.
// offer_compare.py runs it.
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/json.h"
#include "analysis/offer.h"

namespace {

// In the order of the fields after the separator: field 1 is cell 39's text, field 9 cell 66's.
// Each number indexes texts in main, so it must stay below 72.
constexpr std::array<int, 9> kCells = {39, 56, 57, 58, 62, 63, 64, 65, 66};

// Empty fields count, so that positions hold: "a", tab, tab, "b" gives three fields, and an empty
// line gives one.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line, out;
  long number = 0;
  const std::size_t width = 1 + kCells.size() + analysis::kInputNames.size() + analysis::kTargets.size();
  while (std::getline(std::cin, line)) {
    ++number;
    const auto fields = split(line);
    // This check keeps every index into fields below in range.
    if (fields.size() != width) {
      std::cerr << "offer_driver: line " << number << ": " << fields.size() << " fields\n";
      return 2;
    }
    // The views point into this line's fields, which must outlive the calls that read cells. Cells
    // outside kCells stay empty.
    std::array<std::string_view, 72> texts{};
    for (std::size_t k = 0; k < kCells.size(); ++k) texts[static_cast<std::size_t>(kCells[k])] = fields[1 + k];
    analysis::Inputs inputs;
    std::size_t next = 1 + kCells.size();
    for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) analysis::input(inputs, k) = fields[next++];
    analysis::Targets targets;
    for (std::string& text : targets.texts) text = fields[next++];
    const analysis::CellTexts cells = [&](int cell) { return texts[static_cast<std::size_t>(cell)]; };
    analysis::Result result = analysis::analyse(cells, inputs, fields[0]);
    // The offer takes the finished analysis, so analyse has to run first.
    result.offer = analysis::offer(cells, inputs, targets, fields[0], result);
    out.clear();
    analysis::append_json(out, result);
    out.push_back('\n');
    std::cout << out;
  }
  // A failed write to the output gives 1, a line of the wrong width 2.
  return std::cout ? 0 : 1;
}
