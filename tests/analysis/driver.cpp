// Reads deals, one a line, as tab-separated texts:
//   SEPARATOR Edit39 Edit56 Edit57 Edit58 Edit62 Edit63 Edit64 Edit65 Edit66
//   price_paid income_growth expense_growth value_growth hold_years
//   selling_costs purchase_costs extra_principal
// (the other cells empty) and writes each one's analysis as a JSON line.
// With --schedule the line is the schedule instead:
//   [[month, payment, interest, principal, balance], ...].
// With --offer each line has the four targets' texts after the inputs
//   ... target_cash_flow target_cash_on_cash target_debt_cover target_cap_rate
// and the analysis written holds its offer (analysis/offer.h).
// The oracle's comparisons (compare.py, offer_compare.py) and the
// WebAssembly check run it.
#include <array>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/json.h"
#include "analysis/offer.h"

namespace {

constexpr std::array<int, 9> kCells = {39, 56, 57, 58, 62, 63, 64, 65, 66};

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

int main(int argc, char** argv) {
  const bool schedule = argc > 1 && std::strcmp(argv[1], "--schedule") == 0;
  const bool offer = argc > 1 && std::strcmp(argv[1], "--offer") == 0;
  const std::size_t width = 1 + kCells.size() + analysis::kInputNames.size() + (offer ? analysis::kTargets.size() : 0);
  std::ios::sync_with_stdio(false);
  std::string line, out;
  long number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    const auto fields = split(line);
    if (fields.size() != width) {
      std::cerr << "analysis_driver: line " << number << ": " << fields.size() << " fields\n";
      return 2;
    }
    std::array<std::string_view, 72> texts{};
    for (std::size_t k = 0; k < kCells.size(); ++k) texts[static_cast<std::size_t>(kCells[k])] = fields[1 + k];
    analysis::Inputs inputs;
    for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) {
      analysis::input(inputs, k) = fields[1 + kCells.size() + k];
    }
    analysis::Options options;
    options.schedule = schedule;
    const analysis::CellTexts cells = [&](int cell) { return texts[static_cast<std::size_t>(cell)]; };
    analysis::Result result = analysis::analyse(cells, inputs, fields[0], options);
    if (offer) {
      analysis::Targets targets;
      for (std::size_t k = 0; k < targets.texts.size(); ++k) {
        targets.texts[k] = fields[1 + kCells.size() + analysis::kInputNames.size() + k];
      }
      result.offer = analysis::offer(cells, inputs, targets, fields[0], result);
    }
    out.clear();
    if (schedule) {
      out.push_back('[');
      for (const auto& m : result.schedule) {
        if (out.size() > 1) out.push_back(',');
        out += "[" + std::to_string(m.month) + ",\"" + m.payment + "\",\"" + m.interest + "\",\"" + m.principal +
               "\",\"" + m.balance + "\"]";
      }
      out.push_back(']');
    } else {
      analysis::append_json(out, result);
    }
    out.push_back('\n');
    std::cout << out;
  }
  return std::cout ? 0 : 1;
}
