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
//   "worksheet-batch: line N[, column C]: MESSAGE" (and for some a second
// line with a hint), the input's texts in it shown as text
// (tools/message.h). Records written before it are complete. A header that
// names a cell twice, names a read-only cell, comes close to a cell's name,
// names no cell at all, or names a label column "reports"; a --label that
// names no column; with --strict an undeclared label column; for JSON
// Lines keys that are not unique; input that cannot be read; output that
// cannot be written; input without a header; and a bad row are errors. A
// bad row (a field count other than the header's, malformed CSV, a field
// past the limit, bytes that are not text) may instead be skipped: it is
// reported, and the run ends with 1. Values that the worksheet rejects are
// not errors: the property's reports say why. Output whose reader has gone
// away (a closed pipe) ends the run quietly with 0.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/evaluator.h"
#include "tools/header_match.h"
#include "tools/rows.h"  // not_text

namespace batch {

enum class Format { csv, jsonl };

// What a bad row does (a field count other than the header's, malformed
// CSV, bytes that are not text): stops the run, or is reported and gone
// past.
enum class BadRow { stop, skip };

struct Options {
  std::string decimal = ".";  // the regional decimal separator, one character
  char delimiter = ',';
  bool cell_names = false;          // output header EditN instead of the screen-reader names
  std::vector<std::string> labels;  // header names declared label columns
  std::vector<int> cells;           // the cells to output, in this order; empty: all 71 in Tab order
  Format format = Format::csv;
  bool spreadsheet_safe = false;  // CSV: a text a spreadsheet would run as a formula gets a leading '
  bool strict = false;            // a label column not declared in `labels` is an error
  unsigned jobs = 1;              // worksheets evaluating rows at once, each on its own thread
  BadRow on_bad_row = BadRow::stop;
  std::string encoding;  // the input's, as errors name it; empty: UTF-8 (the input is UTF-8 by now)
  std::size_t max_field = std::size_t{1} << 20;  // bytes a field may hold
  std::size_t max_row = std::size_t{16} << 20;   // bytes the fields of a row (the header's too) may hold
  std::size_t max_fields = 16384;                // fields a row (the header too) may have
  bool list_labels = true;                       // the line on `err` that lists the label columns
  bool analysis = false;                         // the hold-and-sell analysis of each property too (tools/layout.h)
  // Called after rows are written, with the number written so far.
  std::function<void(long rows)> progress;
};

// How a run ended.
struct Outcome {
  long written = 0;             // rows
  long skipped = 0;             // bad rows gone past
  bool stopped_at_row = false;  // stopped at a bad row: the output holds every row before it, whole
};

// Reads properties from `in` and writes their figures to `out`. The label
// columns are listed on `err` in one line when there are any (unless
// `list_labels` is off), so that a column meant for a cell that names none
// is seen. A bad row is reported
// on `err` and stops the run, or with BadRow::skip is gone past. Returns
// 0; 1 when bad rows were skipped (after a line with their count); or 2
// after an error (its line on `err`). When `out` writes through an
// fdio::Output, a failed write names its cause, and a closed pipe ends the
// run with 0. `outcome`, where given, tells how the run ended.
int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options, Outcome* outcome = nullptr);

}  // namespace batch
