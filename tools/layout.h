// worksheet-batch's output: what is written of each property, and how.
//
// CSV, with the input's delimiter: the header is the label columns as the
// input names them, the cells (the 71 in Tab order, or those chosen) under
// their screen-reader names (EditN with `cell_names`), and "reports". Each
// property gives one record: its label fields unchanged, the texts the
// window would show, and every failure the worksheet reported for it, in
// order and as the message box shows it, one a line. JSON Lines instead:
// one object a property with the same keys and values, a cell's text that
// is a number as the worksheet writes numbers as a JSON number, other texts
// as strings, and the reports as an array of strings.
//
// With --analysis (analysis/analysis.h, from the sheet's texts and the
// row's analysis inputs): CSV gains the columns of kAnalysisColumns before
// "reports", each figure's text ("-1234.50", "12.34", the payoff month's
// number) or an empty field where it is null, and the analysis' notes one
// a line; each JSON object gains, after "reports", "analysis" as
// analysis/json.h writes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "tools/batch.h"
#include "tools/csv.h"
#include "tools/evaluator.h"
#include "tools/header_match.h"

namespace batch {

// Whether a text would start a formula in a spreadsheet: it is not a number
// as the worksheet writes numbers (with `decimal`) and starts with '=',
// '+', '-', '@', a tab or a CR.
bool formula_like(std::string_view text, std::string_view decimal);

class Layout {
 public:
  // `columns` and `options` must outlive the layout.
  Layout(const std::vector<std::string>& header, const Columns& columns, const Options& options);

  // The CSV header record; empty for JSON Lines, which has none.
  std::string header() const;

  // Appends one property's record to `out`; the texts of `fields` and the
  // worksheet's, and with --analysis its `analysis`. Returns the message of
  // a text that cannot be written, with `out` as it was.
  std::optional<std::string> row(std::string& out, const std::vector<std::string>& fields,
                                 const Evaluator& evaluator, const analysis::Result* analysis = nullptr) const;

  // The analysis of the property on `evaluator`'s sheet with the row's inputs.
  analysis::Result analyse(const std::vector<std::string>& fields, const Evaluator& evaluator) const;

 private:
  void csv_field(csv::Writer& writer, const std::string& text) const;

  const Columns& columns_;
  const Options& options_;
  const std::vector<int> cells_;
  std::vector<std::string> names_;  // the output's columns
  std::vector<std::string> keys_;   // the same as JSON strings
};

}  // namespace batch
