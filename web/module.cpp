// The worksheet for the web page: one calc::Application behind a small C
// API that the page's JavaScript calls. The page hands every input event to
// edit() as the cell's whole new text, as the window's textEdited does; the
// figures and every text that the worksheet writes come from here.
//
// One edit runs to its end before edit() returns. The failures that it
// reports are kept in order, with the cells whose texts changed, and the
// page reads both afterwards: it writes the changed cells into their fields
// and shows the reports beside the edited cell.
//
// The hold-and-sell analysis (analysis/analysis.h) of the current sheet and
// the part's eight inputs comes from here too, as one JSON text; so does
// the what-if: the hold's IRR with one typed thing changed and the price
// held at the deal's, each cell's change from the whole worksheet run again
// on a scratch sheet that takes the page's texts and then the changed text
// typed; the price's as the price paid; and what to offer (analysis/offer.h)
// for the part's four targets, with its stress grid, each of whose cells
// is the worksheet and the analysis run again in the same way.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/json.h"
#include "analysis/offer.h"
#include "calc/application.h"
#include "calc/routines.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "engine/number_text.h"
#include "engine/sheet.h"
#include "engine/xfloat.h"
#include "web/schedule_csv.h"

namespace {

class Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override { reports.push_back(text); }
  std::vector<std::string> reports;
};

struct Page {
  Collector collector;
  calc::Application application{collector};
  std::vector<int> changed;
  std::string separator = ".";
  // The cells the user has typed in since the last reset (by number).
  std::bitset<engine::kLastCell + 1> typed;
  analysis::Inputs inputs;
  analysis::Targets targets;  // what to offer: the four targets, as typed
  std::string analysis_json;
  std::vector<analysis::Month> schedule;  // the last analysis' months, once asked for
  bool schedule_known = false;

  Page() {
    application.sheet().set_observer([this](int cell, const std::string&) { note_changed(cell); });
  }

  void note_changed(int cell) {
    for (int c : changed) {
      if (c == cell) return;
    }
    changed.push_back(cell);
  }

  // Forgets what the previous edit reported and changed.
  void begin() {
    collector.reports.clear();
    changed.clear();
    schedule_known = false;
  }
};

Page& page() {
  static Page the_page;
  return the_page;
}

// The schedule's years: [year, paid, interest, principal, balance at the
// year's end] for each twelve months (the last year may be shorter).
void append_schedule_years(std::string& out, const std::vector<analysis::ScheduleYear>& years) {
  for (std::size_t k = 0; k < years.size(); ++k) {
    const analysis::ScheduleYear& y = years[k];
    if (k != 0) out.push_back(',');
    out += "[" + std::to_string(y.year);
    for (const std::string* figure : {&y.paid, &y.interest, &y.principal, &y.balance}) {
      out.push_back(',');
      analysis::append_json_string(out, *figure);
    }
    out.push_back(']');
  }
}

// The analysis of the page's sheet and inputs as they stand.
analysis::Result page_analysis(const analysis::Options& options) {
  const Page& p = page();
  const engine::Sheet& sheet = p.application.sheet();
  return analysis::analyse([&sheet](int cell) -> std::string_view { return sheet.text(cell); }, p.inputs, p.separator,
                           options);
}

// --- what-if -----------------------------------------------------------------

// One thing the user typed, changed both ways: cells (each typed one, by a
// factor or by points), one of the analysis inputs (by points), or the
// price. Every bar holds the price at the deal's: the price paid, or else
// the worksheet's Purchase Price (and its Loan Amount), as the deal has
// them, whatever the changed cells make of them.
struct Change {
  const char* label;
  std::vector<int> cells;
  int input = -1;   // index into kInputNames, or -1
  int percent = 0;  // cells times (100 +- percent) / 100
  int points = 0;   // or plus and minus this many points
  const char* minus_text;
  const char* plus_text;
  bool price = false;  // the price paid, by the percentage
};

const std::vector<Change>& changes() {
  static const std::vector<Change> list = [] {
    std::vector<int> rents, vacancies;
    for (const calc::Row& row : calc::kRows) {
      rents.push_back(row.unit_rent);
      vacancies.push_back(row.vacancy);
    }
    const std::vector<int> expenses(calc::kExpenseCells.begin(), calc::kExpenseCells.end());
    return std::vector<Change>{
        {"Rent", rents, -1, 10, 0, "-10 %", "+10 %"},
        {"Vacancy", vacancies, -1, 0, 5, "-5 points", "+5 points"},
        {"Expenses", expenses, -1, 10, 0, "-10 %", "+10 %"},
        {"Price", {}, -1, 10, 0, "-10 %", "+10 %", true},
        {"Interest", {calc::kInterest}, -1, 0, 1, "-1 point", "+1 point"},
        {"Income growth", {}, 1, 0, 1, "-1 point", "+1 point"},
        {"Expense growth", {}, 2, 0, 1, "-1 point", "+1 point"},
        {"Value growth", {}, 3, 0, 1, "-1 point", "+1 point"},
    };
  }();
  return list;
}

// The text a changed figure is typed as, written as the worksheet writes
// numbers; nothing when the text does not read.
std::optional<std::string> changed_text(const std::string& text, const Change& change, int sign,
                                        const std::string& separator) {
  const std::optional<engine::ext> value = engine::parse_number(text.empty() ? "0" : text, separator);
  if (!value) return std::nullopt;
  engine::ext changed =
      change.percent != 0 ? *value * engine::ext(static_cast<double>(100 + sign * change.percent)) / engine::ext(100.0)
                          : *value + engine::ext(static_cast<double>(sign * change.points));
  return engine::write_number(changed, separator);
}

struct Scratch {
  Collector collector;
  calc::Application application{collector};
};

Scratch& scratch() {
  static Scratch the_scratch;
  return the_scratch;
}

constexpr analysis::Options kHoldOnly{.schedule = false, .hold_only = true};

// The hold's IRR with `change` applied one way, or nothing when there is
// nothing typed to change.
std::optional<analysis::Figure> whatif_irr(const Change& change, int sign) {
  Page& p = page();
  analysis::Inputs inputs = p.inputs;
  std::vector<std::pair<int, std::string>> typed;
  const engine::Sheet& own = p.application.sheet();
  if (change.price) {
    // The deal's price, changed, as the price paid.
    const std::string& text = inputs.price_paid.empty() ? own.text(calc::kPurchasePrice) : inputs.price_paid;
    if (text.empty()) return std::nullopt;
    const std::optional<std::string> changed = changed_text(text, change, sign, p.separator);
    if (!changed) return std::nullopt;
    inputs.price_paid = *changed;
    return analysis::analyse([&own](int cell) -> std::string_view { return own.text(cell); }, inputs, p.separator,
                             kHoldOnly)
        .irr;
  }
  if (change.input >= 0) {
    // The sheet stays as it is: only the analysis runs again.
    std::string& text = analysis::input(inputs, static_cast<std::size_t>(change.input));
    const std::optional<std::string> changed = changed_text(text, change, sign, p.separator);
    if (!changed) return std::nullopt;
    text = *changed;
    const engine::Sheet& sheet = p.application.sheet();
    return analysis::analyse([&sheet](int cell) -> std::string_view { return sheet.text(cell); }, inputs, p.separator,
                             kHoldOnly)
        .irr;
  }
  {
    for (int cell : change.cells) {
      const std::string& text = p.application.sheet().text(cell);
      if (!p.typed.test(static_cast<std::size_t>(cell)) || text.empty()) continue;
      const std::optional<std::string> changed = changed_text(text, change, sign, p.separator);
      if (changed) typed.emplace_back(cell, *changed);
    }
    if (typed.empty()) return std::nullopt;
  }
  // The worksheet is its texts alone (nothing in it caches a figure), so
  // the scratch takes the page's texts and the change is typed on them:
  // the same sheet as replaying every edit and then the change.
  Scratch& s = scratch();
  s.application.set_decimal_separator(p.separator);
  engine::Sheet& sheet = s.application.sheet();
  sheet.restore_texts(p.application.sheet().texts());
  for (const auto& [cell, text] : typed) sheet.user_edit(cell, text);
  s.collector.reports.clear();
  // The price held: the deal's Purchase Price and Loan Amount, not what
  // the changed figures give (with a price paid, neither is read).
  return analysis::analyse(
             [&sheet, &own](int cell) -> std::string_view {
               return cell == calc::kPurchasePrice || cell == calc::kLoanAmount ? own.text(cell) : sheet.text(cell);
             },
             inputs, p.separator, kHoldOnly)
      .irr;
}

void append_whatif(std::string& out) {
  bool first = true;
  for (const Change& change : changes()) {
    const std::optional<analysis::Figure> minus = whatif_irr(change, -1);
    const std::optional<analysis::Figure> plus = whatif_irr(change, +1);
    if (!minus && !plus) continue;
    if (!first) out.push_back(',');
    first = false;
    out += "{\"label\":";
    analysis::append_json_string(out, change.label);
    for (const auto& [key, figure] : {std::pair{"minus", minus}, std::pair{"plus", plus}}) {
      out += ",\"";
      out += key;
      out += "\":";
      if (figure && *figure) {
        analysis::append_json_string(out, **figure);
      } else {
        out += "null";
      }
    }
    out += ",\"minusText\":";
    analysis::append_json_string(out, change.minus_text);
    out += ",\"plusText\":";
    analysis::append_json_string(out, change.plus_text);
    out.push_back('}');
  }
}

}  // namespace

extern "C" {

// The user's edit of a cell: its whole new text (UTF-8). Returns 1 when the
// cell took it, 0 when the cell is read-only or no cell.
EMSCRIPTEN_KEEPALIVE int bw_edit(int cell, const char* text) {
  Page& p = page();
  p.begin();
  if (!engine::is_cell(cell)) return 0;
  if (!p.application.sheet().user_edit(cell, text)) return 0;
  p.typed.set(static_cast<std::size_t>(cell));
  return 1;
}

// The reset command.
EMSCRIPTEN_KEEPALIVE void bw_reset() {
  page().begin();
  page().application.reset();
  page().typed.reset();
}

// The regional decimal separator, one character (UTF-8).
EMSCRIPTEN_KEEPALIVE void bw_set_decimal_separator(const char* separator) {
  page().separator = separator;
  page().application.set_decimal_separator(separator);
  page().schedule_known = false;
}

// The cell's text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_text(int cell) {
  if (!engine::is_cell(cell)) return "";
  return page().application.sheet().text(cell).c_str();
}

// 1 when the cell's text reads as its number (the loan period as a whole
// number, every other cell with the regional decimal separator), or is
// empty; 0 when reading it would fail.
EMSCRIPTEN_KEEPALIVE int bw_reads_as_number(int cell) {
  if (!engine::is_cell(cell)) return 0;
  const std::string& text = page().application.sheet().text(cell);
  if (text.empty()) return 1;
  if (cell == calc::kPeriod) return engine::parse_integer(text) ? 1 : 0;
  return engine::parse_number(text, page().separator) ? 1 : 0;
}

// The cells whose texts the last edit or reset changed, in the order of
// their first change.
EMSCRIPTEN_KEEPALIVE int bw_changed_count() { return static_cast<int>(page().changed.size()); }
EMSCRIPTEN_KEEPALIVE int bw_changed(int i) {
  const auto& changed = page().changed;
  return i >= 0 && i < static_cast<int>(changed.size()) ? changed[static_cast<std::size_t>(i)] : 0;
}

// The failures the last edit or reset reported, in order, each as its
// message box shows it.
EMSCRIPTEN_KEEPALIVE int bw_report_count() { return static_cast<int>(page().collector.reports.size()); }
EMSCRIPTEN_KEEPALIVE const char* bw_report(int i) {
  const auto& reports = page().collector.reports;
  return i >= 0 && i < static_cast<int>(reports.size()) ? reports[static_cast<std::size_t>(i)].c_str() : "";
}

// The text of the analysis input `index` (kInputNames' order), as typed.
EMSCRIPTEN_KEEPALIVE void bw_set_input(int index, const char* text) {
  if (index < 0 || index >= static_cast<int>(analysis::kInputNames.size())) return;
  analysis::input(page().inputs, static_cast<std::size_t>(index)) = text;
  page().schedule_known = false;
}

// The analysis of the sheet and the inputs as one JSON object, valid until
// the next call: {"analysis": (as worksheet-batch writes it),
// "messages": [one per input, "" when it reads], "scheduleYears": [[year,
// paid, interest, principal, balance], ...]}; each year's months come from
// bw_schedule_year.
EMSCRIPTEN_KEEPALIVE const char* bw_analysis() {
  Page& p = page();
  analysis::Options options;
  options.schedule_years = true;
  const analysis::Result result = page_analysis(options);
  std::string& out = p.analysis_json;
  out.clear();
  out.reserve(16384);
  out += "{\"analysis\":";
  analysis::append_json(out, result);
  out += ",\"messages\":[";
  for (std::size_t k = 0; k < result.input_messages.size(); ++k) {
    if (k != 0) out.push_back(',');
    analysis::append_json_string(out, result.input_messages[k]);
  }
  out += "],\"scheduleYears\":[";
  append_schedule_years(out, result.schedule_years);
  out += "]}";
  // The months are written only when a year is opened (bw_schedule_year).
  p.schedule.clear();
  p.schedule_known = false;
  return out.c_str();
}

// The months of the last analysis' schedule in its year `year` (months
// 12 year - 11 to 12 year) as a JSON array, valid until the next call:
// [[month, payment, interest, principal, balance], ...].
EMSCRIPTEN_KEEPALIVE const char* bw_schedule_year(int year) {
  Page& p = page();
  if (!p.schedule_known) {
    analysis::Options options;
    options.schedule = true;
    p.schedule = page_analysis(options).schedule;
    p.schedule_known = true;
  }
  std::string& out = p.analysis_json;
  out = "[";
  const long long first = (static_cast<long long>(year) - 1) * 12;
  for (long long k = std::max(0LL, first); k < first + 12 && k < static_cast<long long>(p.schedule.size()); ++k) {
    const analysis::Month& m = p.schedule[static_cast<std::size_t>(k)];
    if (out.size() > 1) out.push_back(',');
    out += "[" + std::to_string(m.month);
    for (const std::string* figure : {&m.payment, &m.interest, &m.principal, &m.balance}) {
      out.push_back(',');
      analysis::append_json_string(out, *figure);
    }
    out.push_back(']');
  }
  out += "]";
  return out.c_str();
}

// The what-if as a JSON array, valid until the next call: [{"label",
// "minus", "plus", "minusText", "plusText"}, ...], one for each thing
// typed that it changes; minus and plus are the hold's IRR with the change,
// as the analysis writes it, or null.
EMSCRIPTEN_KEEPALIVE const char* bw_whatif() {
  std::string& out = page().analysis_json;
  out = "[";
  append_whatif(out);
  out += "]";
  return out.c_str();
}

// --- what to offer ------------------------------------------------------------

// The text of the offer's target `index` (kTargets' order), as typed.
EMSCRIPTEN_KEEPALIVE void bw_set_target(int index, const char* text) {
  if (index < 0 || index >= static_cast<int>(analysis::kTargets.size())) return;
  page().targets.texts[static_cast<std::size_t>(index)] = text;
}

// What to offer for the sheet, its inputs and the targets as they stand, as
// one JSON object, valid until the next call: {"offer": (as worksheet-batch
// writes it inside "analysis"), "messages": [one per target, "" when it
// reads], "boundaries": {max price key: {"at": the target's figure at the
// price, "above": a cent higher}, ...}}.
EMSCRIPTEN_KEEPALIVE const char* bw_offer() {
  Page& p = page();
  const engine::Sheet& sheet = p.application.sheet();
  const analysis::CellTexts cells = [&sheet](int cell) -> std::string_view { return sheet.text(cell); };
  analysis::Result result = analysis::analyse(cells, p.inputs, p.separator, kHoldOnly);
  result.offer = analysis::offer(cells, p.inputs, p.targets, p.separator, result);
  std::string& out = p.analysis_json;
  out = "{\"offer\":";
  analysis::append_offer_json(out, result);
  out += ",\"messages\":[";
  for (std::size_t k = 0; k < analysis::kTargets.size(); ++k) {
    if (k != 0) out.push_back(',');
    analysis::append_json_string(out, result.offer->target_messages[k]);
  }
  out += "],\"boundaries\":{";
  bool first = true;
  for (std::size_t k = 0; k < analysis::kTargets.size(); ++k) {
    const analysis::Figure& price = result.offer->max_price[k];
    if (!price) continue;
    const auto cents = analysis::exact::read_scaled(*price, ".", 2);
    if (!cents) continue;
    if (!first) out.push_back(',');
    first = false;
    analysis::append_json_string(out, analysis::kTargets[k].price);
    out += ":{\"at\":";
    analysis::append_json_string(out, analysis::target_figure_at(cells, p.inputs, p.targets, p.separator, k, cents->v));
    out += ",\"above\":";
    analysis::append_json_string(out,
                                 analysis::target_figure_at(cells, p.inputs, p.targets, p.separator, k, cents->v + 1));
    out.push_back('}');
  }
  out += "}}";
  return out.c_str();
}

// The last analysis' schedule, every month, as CSV in the convention of
// the deals' CSV for the page's decimal separator (web/schedule_csv.h),
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_schedule_csv() {
  Page& p = page();
  analysis::Options options;
  options.schedule = true;
  p.analysis_json = schedule_csv::write(page_analysis(options).schedule, p.separator);
  return p.analysis_json.c_str();
}

}  // extern "C"

namespace {

// The stress grid's rows: one thing changed in nine steps, the middle one
// the deal as it stands.
struct Axis {
  const char* label;
  std::vector<int> cells;  // the typed cells it changes, or none
  int input = -1;          // or the analysis input it changes
  double percent = 0;      // a step as a factor of the text (100 + k percent) / 100
  double points = 0;       // or plus k points
  const char* unit;        // for the rows' headers
};

const std::array<Axis, 4>& axes() {
  static const std::array<Axis, 4> list = [] {
    std::vector<int> rents, vacancies;
    for (const calc::Row& row : calc::kRows) {
      rents.push_back(row.unit_rent);
      vacancies.push_back(row.vacancy);
    }
    return std::array<Axis, 4>{{
        {"Rent", rents, -1, 5, 0, " %"},
        {"Interest", {calc::kInterest}, -1, 0, 0.5, " points"},
        {"Value growth", {}, 3, 0, 0.5, " points"},
        {"Vacancy", vacancies, -1, 0, 2.5, " points"},
    }};
  }();
  return list;
}

constexpr int kSteps = 9;      // -4 .. +4 steps each way
constexpr int kPriceStep = 5;  // % of today's price a column

// A text changed by `percent` % or `points` points, written as the
// worksheet writes numbers; nothing when it does not read.
std::optional<std::string> shifted(const std::string& text, double percent, double points,
                                   const std::string& separator) {
  const std::optional<engine::ext> value = engine::parse_number(text.empty() ? "0" : text, separator);
  if (!value) return std::nullopt;
  const engine::ext changed =
      percent != 0 ? *value * engine::ext(100 + percent) / engine::ext(100.0) : *value + engine::ext(points);
  return engine::write_number(changed, separator);
}

std::string step_text(double step, const char* unit) {
  std::string text = engine::write_number(engine::ext(step), ".");
  if (step > 0) text.insert(0, "+");
  return text + unit;
}

}  // namespace

extern "C" {

// The things the stress grid can change, as a JSON array of their labels,
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_grid_axes() {
  std::string& out = page().analysis_json;
  out = "[";
  for (const Axis& axis : axes()) {
    if (out.size() > 1) out.push_back(',');
    analysis::append_json_string(out, axis.label);
  }
  out += "]";
  return out.c_str();
}

// The stress grid for the thing `axis` (0 rent, 1 interest, 2 value
// growth, 3 vacancy) as one JSON object, valid until the next call:
// {"axis", "rows": [nine labels], "columns": [nine labels, the price paid
// from -20 % to +20 % of today's], "prices": [nine price texts],
// "cells": [[{"irr", "cashFlow", "meets"}, ...nine] ...nine rows],
// "current": [row, column]}. irr is the hold's IRR and cashFlow the year-1
// cash flow (as the analysis writes them, or null); meets is whether the
// cell meets every target given (null without one). Nothing where today's
// price is unknown: {"axis", "rows": [], ...}.
EMSCRIPTEN_KEEPALIVE const char* bw_grid(int axis_index) {
  Page& p = page();
  const Axis& axis = axes()[static_cast<std::size_t>(std::clamp(axis_index, 0, 3))];
  std::string& out = p.analysis_json;
  out = "{\"axis\":";
  analysis::append_json_string(out, axis.label);
  const engine::Sheet& sheet = p.application.sheet();
  const std::string today = !p.inputs.price_paid.empty() ? p.inputs.price_paid : sheet.text(calc::kPurchasePrice);
  const bool priced = !today.empty() && engine::parse_number(today, p.separator);
  std::vector<std::string> prices;
  for (int c = 0; priced && c < kSteps; ++c) {
    if (auto text = shifted(today, (c - kSteps / 2) * kPriceStep, 0, p.separator)) prices.push_back(*text);
  }
  if (prices.size() != kSteps) {
    out += ",\"rows\":[],\"columns\":[],\"prices\":[],\"cells\":[],\"current\":null}";
    return out.c_str();
  }
  const auto list = [&out](const char* key, auto&& text_of) {
    out += ",\"";
    out += key;
    out += "\":[";
    for (int k = 0; k < kSteps; ++k) {
      if (k != 0) out.push_back(',');
      analysis::append_json_string(out, text_of(k));
    }
    out.push_back(']');
  };
  const auto step = [&axis](int r) { return (r - kSteps / 2) * (axis.percent != 0 ? axis.percent : axis.points); };
  list("rows", [&](int r) { return step_text(step(r), axis.unit); });
  list("columns", [&](int c) { return step_text((c - kSteps / 2) * kPriceStep, " %"); });
  list("prices", [&](int c) { return prices[static_cast<std::size_t>(c)]; });
  out += ",\"cells\":[";
  Scratch& s = scratch();
  s.application.set_decimal_separator(p.separator);
  engine::Sheet& grid = s.application.sheet();
  const analysis::CellTexts cells = [&grid](int cell) -> std::string_view { return grid.text(cell); };
  for (int r = 0; r < kSteps; ++r) {
    if (r != 0) out.push_back(',');
    out.push_back('[');
    const double shift = step(r);
    // The row's sheet: the page's texts with the thing changed typed.
    grid.restore_texts(sheet.texts());
    analysis::Inputs inputs = p.inputs;
    for (int cell : axis.cells) {
      const std::string& text = sheet.text(cell);
      if (!p.typed.test(static_cast<std::size_t>(cell)) || text.empty() || shift == 0) continue;
      const double percent = axis.percent != 0 ? shift : 0, points = axis.percent != 0 ? 0 : shift;
      if (auto changed = shifted(text, percent, points, p.separator)) grid.user_edit(cell, *changed);
    }
    if (axis.input >= 0 && shift != 0) {
      std::string& text = analysis::input(inputs, static_cast<std::size_t>(axis.input));
      if (auto changed = shifted(text, 0, shift, p.separator)) text = *changed;
    }
    for (int c = 0; c < kSteps; ++c) {
      if (c != 0) out.push_back(',');
      inputs.price_paid = prices[static_cast<std::size_t>(c)];
      const analysis::Result result = analysis::analyse(cells, inputs, p.separator, kHoldOnly);
      out += "{\"irr\":";
      if (result.irr) {
        analysis::append_json_string(out, *result.irr);
      } else {
        out += "null";
      }
      out += ",\"cashFlow\":";
      const auto cents = analysis::exact::read_scaled(inputs.price_paid, p.separator, 2);
      if (result.hold_years && cents) {
        analysis::append_json_string(out,
                                     analysis::target_figure_at(cells, inputs, p.targets, p.separator, 0, cents->v));
      } else {
        out += "null";
      }
      const std::optional<bool> meets = analysis::meets_targets(cells, inputs, p.targets, p.separator);
      out += ",\"meets\":";
      out += meets ? (*meets ? "true" : "false") : "null";
      out.push_back('}');
    }
    out.push_back(']');
  }
  s.collector.reports.clear();
  out += "],\"current\":[4,4]}";
  return out.c_str();
}

}  // extern "C"

// --- the working of each figure (engine/working.h) -------------------------------
// The page's sheet keeps the record of how each cell's text was computed,
// from start-up on; bw_working renders one cell's as JSON, with the cells'
// labels as the page shows them (working_json in engine/working.cpp lists
// its keys). Valid until the next call.
#include "catalogue/cells.h"
#include "engine/working.h"

namespace {

const bool kWorkingKept = (page().application.sheet().keep_working(), true);

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* bw_working(int cell) {
  static std::string out;
  const engine::Sheet& sheet = page().application.sheet();
  if (!engine::is_cell(cell) || !kWorkingKept) return "null";
  engine::working::Labels labels;
  labels.label = [](int c) { return catalogue::cell(c).accessible_name; };
  labels.current_text = [&sheet](int c) { return sheet.text(c); };
  labels.separator = page().separator;
  out = engine::working::working_json(sheet.working()->of(cell), cell, labels);
  return out.c_str();
}
