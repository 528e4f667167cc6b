#include "tools/header_match.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "analysis/analysis.h"
#include "catalogue/cells.h"
#include "engine/cells.h"
#include "tools/csv.h"

namespace batch {

std::string folded(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool no_break = c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
    if (c == ' ' || c == '\t' || no_break) {
      blank = true;
      if (no_break) ++i;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  return out;
}

namespace {

// The edit distance of a and b (insertions, deletions, substitutions of
// bytes) where it is at most `limit`; limit + 1 where it is more.
std::size_t distance_within(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t over = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return over;
  // Row i of the table holds the distances of a's first i bytes to each
  // prefix of b. A distance within the limit lies in the band of cells at
  // most `limit` from the diagonal; cells beyond the band count as over.
  // Row 0's values beyond the band are over already, and are never written.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, over);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t from = i > limit ? i - limit : 1;
    const std::size_t to = std::min(b.size(), i + limit);
    std::size_t diagonal = row[from - 1];
    row[from - 1] = from == 1 ? std::min(i, over) : over;
    std::size_t least = row[from - 1];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), over});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least == over) return over;  // every later row only grows from here
  }
  return row[b.size()];
}

struct NamedCell {
  std::string name;  // folded
  int cell;
  bool screen_reader;  // the screen-reader name, not EditN
};

// Every name a header may give a cell, folded: EditN and the screen-reader
// name of each of the 71 cells.
const std::vector<NamedCell>& cell_names() {
  static const std::vector<NamedCell> names = [] {
    std::vector<NamedCell> all;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      all.push_back({folded(engine::cell_name(cell)), cell, false});
      all.push_back({folded(catalogue::cell(cell).accessible_name), cell, true});
    }
    return all;
  }();
  return names;
}

// "Edit4 (total sq m, row 1)".
std::string described(int cell) { return engine::cell_name(cell) + " (" + catalogue::cell(cell).accessible_name + ")"; }

// The analysis inputs a folded header comes close to: blanks and hyphens
// taken as "_", then a letter or two off.
std::vector<std::string> near_analysis_inputs(const std::string& name) {
  std::string squeezed = name;
  for (char& c : squeezed) {
    if (c == ' ' || c == '-') c = '_';
  }
  std::vector<std::string> near;
  for (const std::string_view input : analysis::kInputNames) {
    if (distance_within(squeezed, input, 2) <= 2) near.emplace_back(input);
  }
  for (const analysis::TargetInfo& target : analysis::kTargets) {
    if (distance_within(squeezed, target.key, 2) <= 2) near.emplace_back(target.key);
  }
  return near;
}

}  // namespace

int analysis_input_named(std::string_view name) {
  for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) {
    if (name == analysis::kInputNames[k]) return static_cast<int>(k);
  }
  return -1;
}

int target_named(std::string_view name) {
  for (std::size_t k = 0; k < analysis::kTargets.size(); ++k) {
    if (name == analysis::kTargets[k].key) return static_cast<int>(k);
  }
  return -1;
}

int cell_named(std::string_view header) {
  const std::string name = folded(header);
  for (const NamedCell& named : cell_names()) {
    if (named.name == name) return named.cell;
  }
  return 0;
}

std::vector<std::string> near_names(std::string_view header) {
  const std::string name = folded(header);
  // EditN spelt another way: "Edit 3", "edit_03", "EDIT-3".
  std::string squeezed;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) squeezed.push_back(c);
  }
  if (squeezed.starts_with("edit") && squeezed.size() > 4 &&
      squeezed.find_first_not_of("0123456789", 4) == std::string::npos) {
    const std::size_t digits = squeezed.find_first_not_of('0', 4);
    if (digits != std::string::npos && squeezed.size() - digits <= 2) {
      const int cell = std::stoi(squeezed.substr(digits));
      if (engine::is_cell(cell)) return {engine::cell_name(cell)};
    }
  }
  // A name a letter or two off: one for a name of up to 7 bytes, two for a
  // longer one. The closest names are given.
  std::vector<std::string> near;
  std::size_t best = 3;
  for (const NamedCell& named : cell_names()) {
    const std::size_t allowed = named.name.size() <= 7 ? 1 : 2;
    const std::size_t d = distance_within(name, named.name, std::min(allowed, best));
    if (d > allowed || d > best) continue;
    if (d < best) near.clear();
    best = d;
    near.push_back(named.screen_reader
                       ? "'" + catalogue::cell(named.cell).accessible_name + "' (" + engine::cell_name(named.cell) + ")"
                       : engine::cell_name(named.cell));
  }
  return near;
}

const std::vector<int>& tab_order_cells() { return catalogue::tab_order_cells(); }

namespace {

// "'A', 'B' or 'C'".
std::string either(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

std::vector<int> cells_listed(const std::string& list) {
  std::istringstream in(list);
  csv::Reader reader(in, ',');
  std::vector<std::string> names;
  try {
    if (!reader.read(names) || reader.read(names)) throw UsageError("--columns needs one line of cell names");
  } catch (const csv::Error& error) {
    throw UsageError(std::string("--columns: ") + error.what());
  }
  std::vector<int> cells;
  for (const std::string& name : names) {
    const int cell = cell_named(name);
    if (cell == 0) {
      const std::vector<std::string> near = near_names(name);
      throw UsageError("--columns: '" + name + "' names no cell" +
                       (near.empty() ? std::string() : "; did you mean " + either(near) + "?"));
    }
    if (std::find(cells.begin(), cells.end(), cell) != cells.end()) {
      throw UsageError("--columns: " + described(cell) + " is named twice");
    }
    cells.push_back(cell);
  }
  return cells;
}

namespace {

// For a header in which no column names a cell: the delimiter under which
// most of its fields would, and how many; 0 when none would.
std::pair<char, std::size_t> likely_delimiter(const std::vector<std::string>& header, char delimiter) {
  std::pair<char, std::size_t> best{0, 0};
  for (const char candidate : {';', '\t', ',', '|', ':'}) {
    if (candidate == delimiter) continue;
    std::size_t named = 0;
    for (const std::string& field : header) {
      if (field.find(candidate) == std::string::npos) continue;
      for (std::size_t at = 0;;) {
        const std::size_t end = std::min(field.find(candidate, at), field.size());
        named += cell_named(std::string_view(field).substr(at, end - at)) != 0;
        if (end == field.size()) break;
        at = end + 1;
      }
    }
    if (named > best.second) best = {candidate, named};
  }
  return best;
}

// A delimiter as a message shows it, and as the command line takes it.
std::string shown(char delimiter) { return delimiter == '\t' ? "a tab" : "'" + std::string(1, delimiter) + "'"; }
std::string delimiter_option(char delimiter) {
  return delimiter == '\t' ? "--delimiter $'\\t'" : "--delimiter '" + std::string(1, delimiter) + "'";
}

}  // namespace

Columns resolve_header(const std::vector<std::string>& header, long line, const std::vector<std::string>& labels,
                       bool strict, char delimiter, bool analysis) {
  Columns columns;
  std::vector<std::string> declared;
  for (const std::string& label : labels) declared.push_back(folded(label));
  std::vector<bool> declared_found(declared.size());
  std::array<std::size_t, engine::kLastCell + 1> column_of_cell{};  // 1-based; 0: not named
  for (std::size_t column = 0; column < header.size(); ++column) {
    const long number = static_cast<long>(column + 1);
    const std::string name = folded(header[column]);
    bool label = false;
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (declared[i] == name) label = declared_found[i] = true;
    }
    const int cell = label ? 0 : cell_named(header[column]);
    columns.cell_of_column.push_back(cell);
    if (cell == 0 && analysis && !label) {
      const int input = analysis_input_named(name), target = target_named(name);
      if (input >= 0 || target >= 0) {
        std::size_t& slot = input >= 0 ? columns.analysis_inputs[static_cast<std::size_t>(input)]
                                       : columns.targets[static_cast<std::size_t>(target)];
        if (slot != 0) {
          throw csv::Error(line, number,
                           "'" + header[column] + "' is named twice, in column " + std::to_string(slot) + " and here");
        }
        slot = column + 1;
        continue;
      }
      if (const std::vector<std::string> near = near_analysis_inputs(name); !near.empty()) {
        throw csv::Error(line, number,
                         "'" + header[column] + "' names no analysis input, but comes close to one\n" +
                             "did you mean " + either(near) + "? If it is a label column, say --label '" +
                             header[column] + "'");
      }
    }
    // JSON Lines keys the analysis "analysis", CSV by kAnalysisColumns.
    if (cell == 0 && analysis &&
        (name == "analysis" ||
         std::find(kAnalysisColumns.begin(), kAnalysisColumns.end(), name) != kAnalysisColumns.end())) {
      throw csv::Error(line, number,
                       "a label column named '" + header[column] +
                           "' would clash with the analysis' own output column of that name; rename it");
    }
    if (cell == 0) {
      if (name == kReportsColumn) {
        throw csv::Error(line, number,
                         "a label column named '" + header[column] +
                             "' would clash with the output's own column \"reports\" (each row's failures); "
                             "rename it");
      }
      if (!label) {
        if (const std::vector<std::string> near = near_names(header[column]); !near.empty()) {
          throw csv::Error(line, number,
                           "'" + header[column] + "' names no cell, but comes close to a cell's name\n" +
                               "did you mean " + either(near) + "? If it is a label column, say --label '" +
                               header[column] + "'");
        }
      }
      if (strict && !label) {
        throw csv::Error(line, number,
                         "'" + header[column] +
                             "' names no cell, and with --strict a label column is declared with --label\n"
                             "if it is a label column, say --label '" +
                             header[column] +
                             "'; if it is meant for a cell, name the cell as a header may (Edit3, "
                             "'sq m./unit, row 1')");
      }
      columns.labels.push_back(column);
      continue;
    }
    if (engine::cell_read_only(cell)) {
      throw csv::Error(line, number, described(cell) + " is computed, not typed: it cannot be a column of the input");
    }
    if (column_of_cell[static_cast<std::size_t>(cell)] != 0) {
      throw csv::Error(line, number,
                       described(cell) + " is named twice, in column " +
                           std::to_string(column_of_cell[static_cast<std::size_t>(cell)]) + " and here");
    }
    column_of_cell[static_cast<std::size_t>(cell)] = column + 1;
  }
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (!declared_found[i]) throw csv::Error(line, 0, "--label '" + labels[i] + "' names no column of the header");
  }
  for (const int cell : tab_order_cells()) {
    if (const std::size_t column = column_of_cell[static_cast<std::size_t>(cell)]) {
      columns.entry_order.push_back(column - 1);
    }
  }
  if (columns.entry_order.empty()) {
    // Most often a file whose delimiter is another: its header is one
    // label column, and every figure would be empty.
    const std::string read = std::to_string(header.size()) + (header.size() == 1 ? " column" : " columns");
    const auto [other, named] = likely_delimiter(header, delimiter);
    throw csv::Error(line, 0,
                     "no column of the header names a cell (" + read + " read with " + shown(delimiter) +
                         " as the delimiter), so no value would be entered\n" +
                         (named > 0 ? "with " + delimiter_option(other) + ", " + std::to_string(named) +
                                          (named == 1 ? " column names a cell" : " columns name cells")
                                    : std::string("if the file uses another delimiter, say so with --delimiter; a "
                                                  "column names a cell as Edit3 or 'sq m./unit, row 1'")));
  }
  return columns;
}

}  // namespace batch
