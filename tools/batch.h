// worksheet-batch: a table of properties in, every figure of each out.
//
// Input: CSV (tools/csv.h). The first record is the header. A header field
// names a cell by its name ("Edit3") or by the name the window gives it to a
// screen reader ("sq m./unit, row 1", "Loan Amount"), compared without
// regard to ASCII case, with blanks around it ignored and every run of
// blanks inside it (spaces, tabs, no-break spaces) taken as one space. A
// column whose header names no cell is a label column, unless its name
// comes close to a cell's name (an EditN spelt another way, or a name a
// letter or two off): that is an error that says which cell it may mean,
// since its values would otherwise never be entered. A column declared a
// label (Options::labels) is a label column whatever its name. Every later
// record is one property.
//
// Each property starts from a worksheet as start-up leaves it (every cell
// empty). The record's non-empty cell values are entered in the window's Tab
// order, each as one edit of the whole text, exactly as the field holds it;
// an empty field enters nothing.
//
// Output, CSV with the same delimiter: the header is the label columns as
// the input names them, the cells (the 71 in Tab order, or those chosen)
// under their screen-reader names (EditN with `cell_names`), and "reports".
// Each property gives one record: its label fields unchanged, the texts the
// window would show, and every failure the worksheet reported for it, in
// order and as the message box shows it, one a line. JSON Lines instead:
// one object a property with the same keys and values, a cell's text that
// is a number as the worksheet writes numbers as a JSON number, other texts
// as strings, and the reports as an array of strings. Rows are written in
// input order, each as soon as it and every row before it are done.
//
// Errors stop the run with status 2 and a line on `err`:
//   "worksheet-batch: line N[, column C]: MESSAGE" (and for a near-miss
// header a second line with the cells it may mean). Records written before
// it are complete. A header that names a cell twice, names a read-only
// cell, comes close to a cell's name, or names a label column "reports"; a
// --label that names no column; a record whose field count differs from
// the header's; malformed CSV; input that cannot be read; output that
// cannot be written; input without a header; and for JSON Lines a text
// that is not UTF-8 are errors. Values that the worksheet rejects are not:
// the property's reports say why. Output whose reader has gone away (a
// closed pipe) ends the run quietly with 0.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/application.h"

namespace batch {

enum class Format { csv, jsonl };

struct Options {
  std::string decimal = ".";  // the regional decimal separator, one character
  char delimiter = ',';
  bool cell_names = false;    // output header EditN instead of the screen-reader names
  std::vector<std::string> labels;  // header names declared label columns
  std::vector<int> cells;     // the cells to output, in this order; empty: all 71 in Tab order
  Format format = Format::csv;
  bool spreadsheet_safe = false;  // CSV: a text a spreadsheet would run as a formula gets a leading '
  bool quiet = false;         // no line about the label columns
  unsigned jobs = 1;          // worksheets evaluating rows at once, each on its own thread
  // Called after rows are written, with the number written so far.
  std::function<void(long rows)> progress;
};

// A wrong option value; its message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cells of a list like --columns takes: names as a header gives them,
// separated by commas (a name holding a comma in double quotes, as in CSV).
// Throws UsageError for a name of no cell or a cell named twice.
std::vector<int> cells_listed(const std::string& list);

// Whether a text would start a formula in a spreadsheet: it is not a number
// as the worksheet writes numbers (with `decimal`) and starts with '=',
// '+', '-', '@', a tab or a CR.
bool formula_like(std::string_view text, std::string_view decimal);

// The cell a header field names, or 0 for none.
int cell_named(std::string_view header);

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
};

// Resolves a header; throws csv::Error (on line `line`) for a cell named
// twice, a read-only cell, a near miss of a cell's name, a label column
// named "reports", or a declared label that names no column.
Columns resolve_header(const std::vector<std::string>& header, long line,
                       const std::vector<std::string>& labels = {});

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
};

// Reads properties from `in` and writes their figures to `out`. The label
// columns are listed on `err` in one line when there are any (unless
// quiet). Returns 0, or 2 after an error (its line on `err`). When `out`
// writes through an fdio::Output, a failed write names its cause, and a
// closed pipe ends the run with 0.
int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options);

}  // namespace batch
