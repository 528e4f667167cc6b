// worksheet-batch: a table of properties in, every figure of each out.
//
// Input: CSV (tools/csv.h). The first record is the header. A header field
// names a cell by its name ("Edit3") or by the name the window gives it to a
// screen reader ("sq m./unit, row 1", "Loan Amount"), compared without
// regard to ASCII case or surrounding blanks and tabs. A column whose header
// names no cell is a label column. Every later record is one property.
//
// Each property starts from a worksheet as start-up leaves it (every cell
// empty). The record's non-empty cell values are entered in the window's Tab
// order, each as one edit of the whole text, exactly as the field holds it;
// an empty field enters nothing.
//
// Output: CSV with the same delimiter. The header is the label columns as
// the input names them, the 71 cells in Tab order under their screen-reader
// names (EditN with `cell_names`), and "reports". Each property gives one
// record: its label fields unchanged, the 71 texts the window would show,
// and every failure the worksheet reported for it, in order and as the
// message box shows it, one a line.
//
// Errors stop the run with status 2 and one line on `err`:
//   "line N[, column C]: MESSAGE". Records written before it are complete.
// A header that names a cell twice or names a read-only cell, a record whose
// field count differs from the header's, malformed CSV, input that cannot be
// read, output that cannot be written and input without a header are errors. Values that the worksheet
// rejects are not: the property's reports say why.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/application.h"

namespace batch {

struct Options {
  std::string decimal = ".";  // the regional decimal separator, one character
  char delimiter = ',';
  bool cell_names = false;    // output header EditN instead of the screen-reader names
};

// The cell a header field names, or 0 for none.
int cell_named(std::string_view header);

// What a header makes of its columns.
struct Columns {
  std::vector<int> cell_of_column;       // per column: its cell, 0 for a label column
  std::vector<std::size_t> labels;       // the label columns, in input order
  std::vector<std::size_t> entry_order;  // the cell columns, in Tab order of their cells
};

// Resolves a header; throws csv::Error (on line `line`) for a cell named
// twice or a read-only cell.
Columns resolve_header(const std::vector<std::string>& header, long line);

// One worksheet that evaluates properties one after the other.
class Evaluator {
 public:
  explicit Evaluator(const std::string& decimal = ".");
  ~Evaluator();
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // Returns the worksheet to its post-start-up state and enters the
  // record's values in Tab order. The failures reported meanwhile are in
  // reports(), one a line.
  void evaluate(const std::vector<std::string>& fields, const Columns& columns);

  const engine::Sheet& sheet() const { return application_.sheet(); }
  const std::string& reports() const;

 private:
  class Collector;
  std::unique_ptr<Collector> collector_;
  calc::Application application_;
  bool fresh_ = true;
};

// Reads properties from `in` and writes their figures to `out`. The label
// columns are listed on `err` in one line when there are any. Returns 0, or
// 2 after an error (its line on `err`).
int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options);

}  // namespace batch
