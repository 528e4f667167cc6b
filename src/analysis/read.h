// Reading the analysis' figures: the worksheet's cells it takes and its
// eight inputs, each from its text by analysis.h's rules. Not for use
// outside src/analysis and its tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/money.h"

namespace analysis {

// The worksheet's own failure message for reading `text` as a number
// ("'x' is not a valid floating point value."); empty where it reads.
std::string number_failure(std::string_view text, std::string_view separator);

// Reads the cells the analysis takes, with a note for each that is missing
// or does not read; each named by its caption and number ("Purchase Price
// (Edit62)").
class CellReader {
 public:
  CellReader(const CellTexts& cells, std::string_view separator) : cells_(cells), separator_(separator) {}

  std::vector<std::string> notes;

  bool empty(int cell) const { return cells_(cell).empty(); }
  // "Purchase Price (Edit62)".
  static std::string label(int cell);

  // A money cell: an empty text is 0 when `empty_zero`, else missing.
  std::optional<Cents> money_cell(int cell, bool empty_zero);
  // A percentage; empty is missing. `why` follows "is empty" in its note.
  std::optional<Rate> percent_cell(int cell, std::string_view why = {});
  // A whole number; empty is missing.
  std::optional<int> months_cell(int cell, std::string_view why = {});

 private:
  const CellTexts& cells_;
  std::string_view separator_;
};

// The inputs once read.
struct Read {
  std::optional<Cents> price;  // nothing: the input is empty
  Rate income_growth, expense_growth, value_growth, selling;
  int hold = 10;
  Cents purchase_costs, extra;
};

// Reads the inputs; false when any fails, its message in `result`.
bool read_inputs(const Inputs& inputs, std::string_view separator, Read& read, Result& result);

}  // namespace analysis
