// worksheet-batch: a table of properties in, every figure of each out.
//
// Input: CSV (tools/csv.h). The first record is the header, which says
// which column names which cell (tools/header_match.h). Every later record
// is one property, evaluated on a fresh worksheet (tools/evaluator.h) and
// written as tools/layout.h says. Rows are evaluated by a pool of threads
// (tools/ordered_map.h) and written in input order, each as soon as it and
// every row before it are done.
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
#include <string>
#include <string_view>
#include <vector>

#include "tools/evaluator.h"
#include "tools/header_match.h"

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
  bool analysis = false;      // the hold-and-sell analysis of each property too (tools/layout.h)
  // Called after rows are written, with the number written so far.
  std::function<void(long rows)> progress;
};

// Reads properties from `in` and writes their figures to `out`. The label
// columns are listed on `err` in one line when there are any (unless
// quiet). Returns 0, or 2 after an error (its line on `err`). When `out`
// writes through an fdio::Output, a failed write names its cause, and a
// closed pipe ends the run with 0.
int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options);

}  // namespace batch
