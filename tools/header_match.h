// worksheet-batch's header: which column names which cell.
//
// A header field names a cell by its name ("Edit3") or by the name the
// window gives it to a screen reader ("sq m./unit, row 1", "Loan Amount"),
// compared without regard to ASCII case, with blanks around it ignored and
// every run of blanks inside it (spaces, tabs, no-break spaces) taken as one
// space. A column whose header names no cell is a label column, unless its
// name comes close to a cell's name (an EditN spelt another way, or a name a
// letter or two off): that is an error that says which cell it may mean,
// since its values would otherwise never be entered. A column declared a
// label is a label column whatever its name.
//
// With --analysis, a column may also name one of the analysis' eight inputs
// (analysis/analysis.h: price_paid, income_growth, ...), compared in the
// same way; a name a letter or two off one of them (blanks and hyphens
// taken as "_") is an error as for cells, and a label column may not take
// the name of an analysis output column. So may a column name one of the
// offer's four targets (analysis/offer.h: target_cash_flow, ...); with any
// of them each row's analysis gains its offer.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fields.h"
#include "analysis/offer.h"

namespace batch {

// The output's own column: each row's failures.
inline constexpr std::string_view kReportsColumn = "reports";

// A wrong option value; its message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cells of a list like --columns takes: names as a header gives them,
// separated by commas (a name holding a comma in double quotes, as in CSV).
// Throws UsageError for a name of no cell or a cell named twice.
std::vector<int> cells_listed(const std::string& list);

// A name as headers are compared: ASCII letters in lower case, every run of
// blanks (space, tab, no-break space U+00A0) one space, none at either end.
std::string folded(std::string_view text);

// The cell a header field names, or 0 for none.
int cell_named(std::string_view header);

// The analysis input (analysis::kInputNames' order) a folded header names
// exactly, or -1.
int analysis_input_named(std::string_view name);
// Likewise the offer's target (analysis::kTargets' order), or -1.
int target_named(std::string_view name);

// For a header that names no cell: the names of the cells it comes close
// to, as "Edit7" or "'Loan Amount' (Edit64)"; empty when it is not close.
std::vector<std::string> near_names(std::string_view header);

// The cells in the window's Tab order.
const std::vector<int>& tab_order_cells();

// What a header makes of its columns.
struct Columns {
  std::vector<int> cell_of_column;       // per column: its cell, 0 for a label column
  std::vector<std::size_t> labels;       // the label columns, in input order
  std::vector<std::size_t> entry_order;  // the cell columns, in Tab order of their cells
  // With --analysis: the column of each analysis input (kInputNames' order)
  // plus one; 0 where the input has no column.
  std::array<std::size_t, 8> analysis_inputs{};
  // Likewise each of the offer's targets (kTargets' order); with any of
  // them the analysis gains its offer.
  std::array<std::size_t, 4> targets{};
  bool offer() const {
    return std::any_of(targets.begin(), targets.end(), [](std::size_t column) { return column != 0; });
  }
};

// worksheet-batch --analysis's output columns, after the cells: the
// summary's fields written in CSV (analysis/fields.h), the analysis inputs
// as the row gave them (all but hold_years, a field of its own: the hold
// used), the four targets as the row gave them, the offer's fields written
// in CSV (empty where no target has a column), and the notes.
inline constexpr std::string_view kAnalysisNotesColumn = "analysis_notes";
inline constexpr std::size_t kAnalysisFigureColumns = analysis::field_count(analysis::Level::summary, analysis::kInCsv);
// Whether the input of kInputNames' index `input` is written as a field.
// (Compared key by key: under the sanitizers a table entry's address is
// no constant to compare with nullptr.)
constexpr bool input_is_field(std::size_t input) {
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level == analysis::Level::summary && field.key == analysis::kInputNames[input]) {
      return (field.outputs & analysis::kInCsv) != 0;
    }
  }
  return false;
}
inline constexpr std::size_t kEchoedInputs = [] {
  std::size_t n = 0;
  for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) n += !input_is_field(k);
  return n;
}();
inline constexpr auto kAnalysisColumns = [] {
  std::array<std::string_view, kAnalysisFigureColumns + kEchoedInputs + analysis::kTargets.size() +
                                   analysis::field_count(analysis::Level::offer, analysis::kInCsv) + 1>
      columns{};
  std::size_t k = 0;
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level == analysis::Level::summary && (field.outputs & analysis::kInCsv) != 0) columns[k++] = field.key;
  }
  for (std::size_t input = 0; input < analysis::kInputNames.size(); ++input) {
    if (!input_is_field(input)) columns[k++] = analysis::kInputNames[input];
  }
  for (const analysis::TargetInfo& target : analysis::kTargets) columns[k++] = target.key;
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level == analysis::Level::offer && (field.outputs & analysis::kInCsv) != 0) columns[k++] = field.key;
  }
  columns[k] = kAnalysisNotesColumn;
  return columns;
}();

// Resolves a header read with `delimiter`; throws csv::Error (on line
// `line`) for a cell named twice, a read-only cell, a near miss of a
// cell's name (or, with `analysis`, of an analysis input's), a label column
// named "reports", a declared label that names no column, a header in which
// no column names a cell (with the delimiter under which columns would), and
// with `strict` a label column not declared in `labels`.
Columns resolve_header(const std::vector<std::string>& header, long line, const std::vector<std::string>& labels = {},
                       bool strict = false, char delimiter = ',', bool analysis = false);

}  // namespace batch
