#include "tools/layout.h"

#include <algorithm>

#include "analysis/json.h"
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
  if (options.analysis && options.format == Format::csv) {
    for (const std::string_view name : kAnalysisColumns) names_.emplace_back(name);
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
                                       const Evaluator& evaluator, const analysis::Result* analysis) const {
  if (options_.format == Format::csv) {
    csv::Writer writer(out, options_.delimiter, false);
    for (const std::size_t column : columns_.labels) csv_field(writer, fields[column]);
    for (const int cell : cells_) csv_field(writer, evaluator.sheet().text(cell));
    if (analysis) {
      const analysis::Result& a = *analysis;
      // The hold's cash to receive: its last year's.
      const analysis::Figure sale = a.years.empty() ? analysis::Figure() : a.years.back().cash_to_receive;
      const auto figure = [&](const analysis::Figure& f) { csv_field(writer, f ? *f : std::string()); };
      figure(a.payment);
      figure(a.irr);
      figure(a.total_profit);
      figure(a.equity_multiple);
      figure(sale);
      csv_field(writer, a.payoff_month ? std::to_string(*a.payoff_month) : std::string());
      figure(a.total_interest);
      figure(a.cap_rate);
      figure(a.debt_cover);
      figure(a.loan_to_value);
      figure(a.break_even_occupancy);
      figure(a.rent_multiplier);
      std::string notes;
      for (const std::string& note : a.notes) notes += (notes.empty() ? "" : "\n") + note;
      csv_field(writer, notes);
    }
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
  out.push_back(']');
  if (analysis) {
    for (const std::string& note : analysis->notes) {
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
  return analysis::analyse([&sheet](int cell) -> std::string_view { return sheet.text(cell); }, inputs,
                           options_.decimal);
}

void Layout::csv_field(csv::Writer& writer, const std::string& text) const {
  if (options_.spreadsheet_safe && formula_like(text, options_.decimal)) {
    writer.field("'" + text);
  } else {
    writer.field(text);
  }
}

}  // namespace batch
