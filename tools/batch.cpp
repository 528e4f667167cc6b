#include "tools/batch.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>
#include <string_view>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "tools/csv.h"

namespace batch {

namespace {

std::string folded(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct NamedCell {
  std::string name;  // folded
  int cell;
};

// Every name a header may give a cell, folded: EditN and the screen-reader
// name of each of the 71 cells.
const std::vector<NamedCell>& cell_names() {
  static const std::vector<NamedCell> names = [] {
    std::vector<NamedCell> all;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      all.push_back({folded(engine::cell_name(cell)), cell});
      all.push_back({folded(catalogue::cell(cell).accessible_name), cell});
    }
    return all;
  }();
  return names;
}

// "Edit4 (total sq m, row 1)".
std::string described(int cell) {
  return engine::cell_name(cell) + " (" + catalogue::cell(cell).accessible_name + ")";
}

}  // namespace

int cell_named(std::string_view header) {
  const std::string name = folded(header);
  for (const NamedCell& named : cell_names()) {
    if (named.name == name) return named.cell;
  }
  return 0;
}

Columns resolve_header(const std::vector<std::string>& header, long line) {
  Columns columns;
  std::array<std::size_t, engine::kLastCell + 1> column_of_cell{};  // 1-based; 0: not named
  for (std::size_t column = 0; column < header.size(); ++column) {
    const int cell = cell_named(header[column]);
    columns.cell_of_column.push_back(cell);
    const long number = static_cast<long>(column + 1);
    if (cell == 0) {
      columns.labels.push_back(column);
      continue;
    }
    if (catalogue::cell(cell).read_only) {
      throw csv::Error(line, number, described(cell) + " is computed, not typed: it cannot be a column of the input");
    }
    if (column_of_cell[static_cast<std::size_t>(cell)] != 0) {
      throw csv::Error(line, number,
                       described(cell) + " is named twice, in column " +
                           std::to_string(column_of_cell[static_cast<std::size_t>(cell)]) + " and here");
    }
    column_of_cell[static_cast<std::size_t>(cell)] = column + 1;
  }
  for (const int cell : catalogue::tab_order_cells()) {
    if (const std::size_t column = column_of_cell[static_cast<std::size_t>(cell)]) {
      columns.entry_order.push_back(column - 1);
    }
  }
  return columns;
}

class Evaluator::Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override {
    if (!reports.empty()) reports.push_back('\n');
    reports += text;
  }
  std::string reports;
};

Evaluator::Evaluator(const std::string& decimal)
    : collector_(std::make_unique<Collector>()), application_(*collector_) {
  application_.set_decimal_separator(decimal);
}

Evaluator::~Evaluator() = default;

const std::string& Evaluator::reports() const { return collector_->reports; }

void Evaluator::evaluate(const std::vector<std::string>& fields, const Columns& columns) {
  // The reset command empties every cell from any state, as start-up does;
  // what it reports on the way belongs to the property before.
  if (!fresh_) application_.reset();
  fresh_ = false;
  collector_->reports.clear();
  for (const std::size_t column : columns.entry_order) {
    const std::string& value = fields[column];
    if (!value.empty()) application_.sheet().user_edit(columns.cell_of_column[column], value);
  }
}

int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  csv::Reader reader(in, options.delimiter);
  csv::Writer writer(out, options.delimiter);
  std::vector<std::string> fields;
  try {
    if (!reader.read(fields)) throw csv::Error(1, 0, "no header: the input holds no row");
    const Columns columns = resolve_header(fields, reader.record_line());
    const std::size_t width = fields.size();

    if (!columns.labels.empty()) {
      err << "label columns (they name no cell, copied unchanged):";
      for (const std::size_t column : columns.labels) {
        err << (column == columns.labels.front() ? " " : ", ") << column + 1 << " '" << fields[column] << "'";
      }
      err << '\n';
    }
    for (const std::size_t column : columns.labels) writer.field(fields[column]);
    for (const int cell : catalogue::tab_order_cells()) {
      writer.field(options.cell_names ? engine::cell_name(cell) : catalogue::cell(cell).accessible_name);
    }
    writer.field("reports");
    writer.end();
    if (writer.failed()) throw csv::Error(reader.record_line(), 0, "cannot write the output");

    Evaluator evaluator(options.decimal);
    while (reader.read(fields)) {
      if (fields.size() != width) {
        throw csv::Error(reader.record_line(), 0,
                         std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                             ", but the header has " + std::to_string(width));
      }
      evaluator.evaluate(fields, columns);
      for (const std::size_t column : columns.labels) writer.field(fields[column]);
      for (const int cell : catalogue::tab_order_cells()) writer.field(evaluator.sheet().text(cell));
      writer.field(evaluator.reports());
      writer.end();
      // A row goes out as soon as no further input is waiting, so that a
      // table fed line by line through a pipe is answered line by line.
      if (in.rdbuf()->in_avail() <= 0) out.flush();
      if (writer.failed() || !out) throw csv::Error(reader.record_line(), 0, "cannot write the output");
    }
  } catch (const csv::Error& error) {
    out.flush();
    err << "line " << error.line();
    if (error.column() > 0) err << ", column " << error.column();
    err << ": " << error.what() << '\n';
    return 2;
  }
  out.flush();
  if (writer.failed() || !out) {
    err << "cannot write the output\n";
    return 2;
  }
  return 0;
}

}  // namespace batch
