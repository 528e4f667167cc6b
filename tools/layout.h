// worksheet-batch's output: what is written of each property, and how.
//
// CSV, with the input's delimiter: the header is the label columns as the
// input names them, the cells (the 71 in Tab order, or those chosen) under
// their screen-reader names (EditN with `cell_names`), and "reports". Each
// property gives one record: its label fields unchanged, the texts the
// window would show, and every failure the worksheet reported for it, in
// order and as the message box shows it, one a line (reports_field). JSON
// Lines instead: one object a property with the same keys and values, a
// cell's text that is a number as the worksheet writes numbers as a JSON
// number (a string where a binary64 cannot hold its magnitude), an empty
// text as null, other texts as strings, and the reports as an array of
// strings, one a report. The keys of JSON Lines are unique: a label column
// that has a cell column's name, or two label columns of one name, are an
// error before any row.
//
// With --analysis (analysis/analysis.h, from the sheet's texts and the
// row's analysis inputs): CSV gains the columns of kAnalysisColumns before
// "reports": each figure's text with the --decimal separator ("-1234,50"
// with ","; the payoff month and the hold a whole number) or an empty field
// where it is null, the eight inputs as the row gave them (empty where it
// has no column), and the analysis' notes one a line; each JSON object
// gains, after "reports", "analysis" as analysis/json.h writes it, with
// ".".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "tools/batch.h"
#include "tools/csv.h"
#include "tools/evaluator.h"
#include "tools/header_match.h"
#include "tools/rows.h"  // formula_like

namespace batch {

// The reports of a row as one CSV field: joined by line feeds, each
// report's own line breaks and backslashes escaped as \n, \r and \\, so
// that a line of the field is a report.
std::string reports_field(std::span<const std::string> reports);

class Layout {
 public:
  // `columns` and `options` must outlive the layout. Throws csv::Error on
  // the header's line `line` for JSON Lines keys that are not unique.
  Layout(const std::vector<std::string>& header, long line, const Columns& columns, const Options& options);

  // The CSV header record; empty for JSON Lines, which has none.
  std::string header() const;

  // Appends one property's record to `out`; the texts of `fields` and the
  // worksheet's, and with --analysis its `analysis`. Returns the message of
  // a text that cannot be written, with `out` as it was.
  std::optional<std::string> row(std::string& out, const std::vector<std::string>& fields, const Evaluator& evaluator,
                                 const analysis::Result* analysis = nullptr) const;

  // The analysis of the property on `evaluator`'s sheet with the row's inputs.
  analysis::Result analyse(const std::vector<std::string>& fields, const Evaluator& evaluator) const;

 private:
  void csv_field(csv::Writer& writer, const std::string& text) const;
  // An analysis figure ("-1234.50") with the --decimal separator.
  std::string decimal_text(std::string text) const;

  const Columns& columns_;
  const Options& options_;
  const std::vector<int> cells_;
  std::vector<std::string> names_;  // the output's columns
  std::vector<std::string> keys_;   // the same as JSON strings
};

}  // namespace batch
