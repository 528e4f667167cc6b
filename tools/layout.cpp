#include "tools/layout.h"

#include <algorithm>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "tools/json.h"

namespace batch {

bool formula_like(std::string_view text, std::string_view decimal) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r') &&
         !json::written_number(text, decimal);
}

Layout::Layout(const std::vector<std::string>& header, const Columns& columns, const Options& options)
    : columns_(columns), options_(options), cells_(options.cells.empty() ? tab_order_cells() : options.cells) {
  for (const std::size_t column : columns.labels) names_.push_back(header[column]);
  for (const int cell : cells_) {
    names_.push_back(options.cell_names ? engine::cell_name(cell) : catalogue::cell(cell).accessible_name);
  }
  names_.emplace_back(kReportsColumn);
  for (const std::string& name : names_) {
    std::string key;
    if (json::is_utf8(name)) json::append_string(key, name);
    keys_.push_back(std::move(key));  // empty: not UTF-8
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
                                       const Evaluator& evaluator) const {
  if (options_.format == Format::csv) {
    csv::Writer writer(out, options_.delimiter, false);
    for (const std::size_t column : columns_.labels) csv_field(writer, fields[column]);
    for (const int cell : cells_) csv_field(writer, evaluator.sheet().text(cell));
    csv_field(writer, evaluator.reports());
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
  for (const std::size_t column : columns_.labels) {
    if (!next_key()) return fail(key);
    if (!json::is_utf8(fields[column])) return fail(key - 1);
    json::append_string(out, fields[column]);
  }
  for (const int cell : cells_) {
    if (!next_key()) return fail(key);
    const std::string& text = evaluator.sheet().text(cell);
    if (json::written_number(text, options_.decimal)) {
      json::append_number(out, text, options_.decimal);
    } else {
      if (!json::is_utf8(text)) return fail(key - 1);
      json::append_string(out, text);
    }
  }
  if (!next_key()) return fail(key);
  const std::string& reports = evaluator.reports();
  if (!json::is_utf8(reports)) return fail(key - 1);
  out.push_back('[');
  for (std::size_t at = 0; !reports.empty();) {
    const std::size_t end = std::min(reports.find('\n', at), reports.size());
    if (at > 0) out.push_back(',');
    json::append_string(out, std::string_view(reports).substr(at, end - at));
    if (end == reports.size()) break;
    at = end + 1;
  }
  out += "]}\n";
  return std::nullopt;
}

void Layout::csv_field(csv::Writer& writer, const std::string& text) const {
  if (options_.spreadsheet_safe && formula_like(text, options_.decimal)) {
    writer.field("'" + text);
  } else {
    writer.field(text);
  }
}

}  // namespace batch
