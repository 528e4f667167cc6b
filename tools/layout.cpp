#include "tools/layout.h"

#include <algorithm>
#include <cfloat>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/json.h"
#include "analysis/offer.h"
#include "catalogue/cells.h"
#include "engine/cells.h"
#include "tools/json.h"

namespace batch {

std::string reports_field(std::span<const std::string> reports) {
  std::string out;
  for (const std::string& report : reports) {
    if (!out.empty()) out.push_back('\n');
    for (const char c : report) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          out.push_back(c);
      }
    }
  }
  return out;
}

namespace {

// The significant digits of a number's text (`number`: digits, '.' as its
// separator, 'E' before an exponent), without leading or trailing zeros,
// and the power of ten of the first; no digits for zero.
struct Significant {
  std::string digits;
  long power = 0;
  bool operator==(const Significant&) const = default;
};

Significant significant(std::string_view number) {
  Significant out;
  long whole = 0;  // digits before the separator
  bool fraction = false;
  long index = 0;  // of the digit at hand, among all digits
  std::size_t i = number.starts_with('-') ? 1 : 0;
  for (; i < number.size() && number[i] != 'E' && number[i] != 'e'; ++i) {
    const char c = number[i];
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (!fraction) ++whole;
    if (c != '0' && out.digits.empty()) out.power = -index;  // completed below
    if (c != '0' || !out.digits.empty()) out.digits.push_back(c);
    ++index;
  }
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  if (out.digits.empty()) return {};
  long exponent = 0;
  if (i < number.size()) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (negative || (i < number.size() && number[i] == '+')) ++i;
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  out.power += whole - 1 + exponent;
  return out;
}

// Appends a written number (json::written_number) as JSON: a number where
// a binary64, which is what JSON readers parse numbers into, gives back
// the same number (its shortest digits are the text's, and an integer
// without an exponent it holds exactly); a string otherwise, which they
// keep whole: digits beyond a binary64's precision (9999999999999999,
// which would read as 1e16), and figures beyond its range (about 1.8E308)
// or below its normal numbers (about 2.2E-308).
void append_json_figure(std::string& out, std::string_view text, std::string_view decimal) {
  // The common case without a copy: fifteen significant digits or fewer
  // always come back (DBL_DIG), within the range.
  std::size_t first = std::string_view::npos, last = 0;  // nonzero digits
  long whole = 0;                                        // digits before the separator
  bool fraction = false;
  std::size_t i = text.starts_with('-') ? 1 : 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      fraction = true;
      i += decimal.size() - 1;
      continue;
    }
    if (!fraction) ++whole;
    if (text[i] != '0') {
      if (first == std::string_view::npos) first = digits;
      last = digits;
    }
    ++digits;
  }
  long exponent = 0;
  if (i < text.size()) {
    const bool negative = i + 1 < text.size() && text[i + 1] == '-';
    for (std::size_t j = i + (negative ? 2 : 1); j < text.size(); ++j) {
      exponent = std::min(exponent * 10 + (text[j] - '0'), 100000L);
    }
    if (negative) exponent = -exponent;
  }
  const long power = whole - 1 - static_cast<long>(first) + exponent;
  // An integer below 10^15 is held exactly; a larger one is checked.
  const bool integer = !fraction && i == text.size();
  if (first == std::string_view::npos ||
      (last - first < DBL_DIG && power > -300 && (integer ? power < DBL_DIG : power < 300))) {
    json::append_number(out, text, decimal);
    return;
  }
  std::string number;
  json::append_number(number, text, decimal);
  // strtod, not from_chars: the WebAssembly build's library has no
  // from_chars for double. The program keeps the C locale, so "." is read.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  const double size = std::fabs(value);
  bool kept = errno != ERANGE && end == number.c_str() + number.size() && size >= DBL_MIN && size <= DBL_MAX;
  const Significant wanted = significant(number);
  if (kept) {
    char shortest[32];
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(shortest, sizeof shortest, "%.*E", precision - 1, value);
      if (std::strtod(shortest, nullptr) == value) break;
    }
    kept = significant(shortest) == wanted;
  }
  if (kept && number.find_first_of(".E") == std::string::npos) {
    std::string exact(400, '\0');
    exact.resize(static_cast<std::size_t>(std::snprintf(exact.data(), exact.size(), "%.0f", value)));
    kept = significant(exact) == wanted;
  }
  if (kept) {
    out += number;
  } else {
    analysis::append_json_string(out, text);
  }
}

}  // namespace

Layout::Layout(const std::vector<std::string>& header, long line, const Columns& columns, const Options& options)
    : columns_(columns), options_(options), cells_(options.cells.empty() ? tab_order_cells() : options.cells) {
  for (const std::size_t column : columns.labels) names_.push_back(header[column]);
  for (const int cell : cells_) {
    names_.push_back(options.cell_names ? engine::cell_name(cell) : catalogue::cell(cell).accessible_name);
  }
  if (options.analysis && options.format == Format::csv) {
    for (const std::string_view name : kAnalysisColumns) names_.emplace_back(name);
  }
  names_.emplace_back(kReportsColumn);
  for (const std::string& name : names_) {
    std::string key;
    if (json::is_utf8(name)) analysis::append_json_string(key, name);
    keys_.push_back(std::move(key));  // empty: not UTF-8
  }
  if (options.format != Format::jsonl) return;
  // A JSON reader keeps one value of a key given twice: the keys must be
  // unique. A label column's name is the only one a user chooses.
  const std::size_t labels = columns.labels.size();
  for (std::size_t i = 0; i < labels; ++i) {
    const long column = static_cast<long>(columns.labels[i] + 1);
    const std::string shown = names_[i].empty() ? "an empty name" : "the name '" + names_[i] + "'";
    for (std::size_t j = 0; j < i; ++j) {
      if (names_[j] == names_[i]) {
        throw csv::Error(line, column,
                         "label columns " + std::to_string(columns.labels[j] + 1) + " and " + std::to_string(column) +
                             " both have " + shown +
                             ", but JSON keys must be unique\nname each label column differently in the header");
      }
    }
    for (std::size_t k = 0; k < cells_.size(); ++k) {
      if (names_[labels + k] == names_[i]) {
        const int cell = cells_[k];
        throw csv::Error(line, column,
                         "label column " + std::to_string(column) + " has " + shown + ", which is the key of " +
                             engine::cell_name(cell) + " (" + catalogue::cell(cell).accessible_name +
                             ") in the output, but JSON keys must be unique\nrename the column in the header" +
                             (options.cell_names ? ", or leave out --cell-names" : ", or give --cell-names") +
                             ", or leave the cell out with --columns");
      }
    }
  }
}

std::string Layout::header() const {
  std::string out;
  if (options_.format != Format::csv) return out;
  csv::Writer writer(out, options_.delimiter, true);
  for (const std::string& name : names_) csv_field(writer, name);
  writer.end();
  return out;
}

std::optional<std::string> Layout::row(std::string& out, const std::vector<std::string>& fields,
                                       const Evaluator& evaluator, const analysis::Result* analysis) const {
  if (options_.format == Format::csv) {
    csv::Writer writer(out, options_.delimiter, false);
    for (const std::size_t column : columns_.labels) csv_field(writer, fields[column]);
    for (const int cell : cells_) csv_field(writer, evaluator.sheet().text(cell));
    if (analysis) {
      // The figures with the separator the cells have; the inputs as given.
      // The hold is both: the hold used, or the row's text where it does
      // not read, so that the row reads back to the same analysis.
      const auto input_text = [&](std::size_t input) {
        const std::size_t column = columns_.analysis_inputs[input];
        return column ? fields[column - 1] : std::string();
      };
      for (const analysis::Field& field : analysis::kFields) {
        if (field.level != analysis::Level::summary || (field.outputs & analysis::kInCsv) == 0) continue;
        const analysis::Value value = field.of_result(*analysis);
        if (value.number) {
          std::string text = *value.number ? std::to_string(**value.number) : std::string();
          const auto input = std::find(analysis::kInputNames.begin(), analysis::kInputNames.end(), field.key);
          if (text.empty() && input != analysis::kInputNames.end()) {
            text = input_text(static_cast<std::size_t>(input - analysis::kInputNames.begin()));
          }
          csv_field(writer, text);
        } else {
          csv_field(writer, *value.figure ? decimal_text(**value.figure) : std::string());
        }
      }
      for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) {
        if (!input_is_field(k)) csv_field(writer, input_text(k));
      }
      for (const std::size_t column : columns_.targets) csv_field(writer, column ? fields[column - 1] : std::string());
      for (const analysis::Field& field : analysis::kFields) {
        if (field.level != analysis::Level::offer || (field.outputs & analysis::kInCsv) == 0) continue;
        const analysis::Figure& figure = *field.of_result(*analysis).figure;
        csv_field(writer, figure ? decimal_text(*figure) : std::string());
      }
      const analysis::Result& a = *analysis;
      std::string notes;
      for (const std::string& note : a.notes) notes += (notes.empty() ? "" : "\n") + note;
      if (a.offer) {
        for (const std::string& note : a.offer->notes) notes += (notes.empty() ? "" : "\n") + note;
      }
      csv_field(writer, notes);
    }
    const std::span<const std::string> reports = evaluator.reports();
    csv_field(writer, reports.empty() ? std::string() : reports_field(reports));
    writer.end();
    return std::nullopt;
  }
  const std::size_t start = out.size();
  std::size_t key = 0;
  const auto next_key = [&]() -> bool {
    if (keys_[key].empty()) return false;
    out.push_back(key == 0 ? '{' : ',');
    out += keys_[key++];
    out.push_back(':');
    return true;
  };
  const auto fail = [&](std::size_t column) {
    out.resize(start);
    return "the text of \"" + names_[column] + "\" is not UTF-8, which JSON needs";
  };
  // An empty text is null, as JSON readers take a missing value.
  const auto append_text = [&](const std::string& text) {
    if (text.empty()) {
      out += "null";
    } else {
      analysis::append_json_string(out, text);
    }
  };
  for (const std::size_t column : columns_.labels) {
    if (!next_key()) return fail(key);
    if (!json::is_utf8(fields[column])) return fail(key - 1);
    append_text(fields[column]);
  }
  for (const int cell : cells_) {
    if (!next_key()) return fail(key);
    const std::string& text = evaluator.sheet().text(cell);
    if (json::written_number(text, options_.decimal)) {
      append_json_figure(out, text, options_.decimal);
    } else {
      if (!json::is_utf8(text)) return fail(key - 1);
      append_text(text);
    }
  }
  if (!next_key()) return fail(key);
  out.push_back('[');
  for (const std::string& report : evaluator.reports()) {
    if (!json::is_utf8(report)) return fail(key - 1);
    if (out.back() != '[') out.push_back(',');
    analysis::append_json_string(out, report);
  }
  out.push_back(']');
  if (analysis) {
    std::vector<std::string_view> notes(analysis->notes.begin(), analysis->notes.end());
    if (analysis->offer) notes.insert(notes.end(), analysis->offer->notes.begin(), analysis->offer->notes.end());
    for (const std::string_view note : notes) {
      if (!json::is_utf8(note)) {
        out.resize(start);
        return std::string("a note of the analysis is not UTF-8, which JSON needs");
      }
    }
    out += ",\"analysis\":";
    analysis::append_json(out, *analysis);
  }
  out += "}\n";
  return std::nullopt;
}

analysis::Result Layout::analyse(const std::vector<std::string>& fields, const Evaluator& evaluator) const {
  analysis::Inputs inputs;
  for (std::size_t k = 0; k < columns_.analysis_inputs.size(); ++k) {
    if (const std::size_t column = columns_.analysis_inputs[k]) analysis::input(inputs, k) = fields[column - 1];
  }
  const engine::Sheet& sheet = evaluator.sheet();
  const analysis::CellTexts cells = [&sheet](int cell) -> std::string_view { return sheet.text(cell); };
  // CSV writes no year but the hold's last (its cash to receive).
  analysis::Options how;
  how.last_year_only = options_.format == Format::csv;
  analysis::Result result = analysis::analyse(cells, inputs, options_.decimal, how);
  if (columns_.offer()) {
    analysis::Targets targets;
    for (std::size_t k = 0; k < targets.texts.size(); ++k) {
      if (const std::size_t column = columns_.targets[k]) targets.texts[k] = fields[column - 1];
    }
    result.offer = analysis::offer(cells, inputs, targets, options_.decimal, result);
  }
  return result;
}

std::string Layout::decimal_text(std::string text) const {
  if (options_.decimal != ".") {
    if (const std::size_t point = text.find('.'); point != std::string::npos) text.replace(point, 1, options_.decimal);
  }
  return text;
}

// All CSV text passes through here, header names included, so the apostrophe rule applies to each
// field alike. JSON Lines output does not use it.
void Layout::csv_field(csv::Writer& writer, const std::string& text) const {
  if (options_.spreadsheet_safe && formula_like(text, options_.decimal)) {
    writer.field("'" + text);
  } else {
    writer.field(text);
  }
}

}  // namespace batch
