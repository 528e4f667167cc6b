// A deal's figures for the page's list of kept deals and its comparison:
// the deal's typed cells entered on a scratch worksheet of their own (in
// the window's Tab order, as the page opens a deal), then the hold-and-sell
// analysis of that sheet with the deal's eight inputs. Nothing is kept
// between deals but the scratch sheet, which each begin() empties; the
// page's own sheet is never touched.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/json.h"
#include "analysis/offer.h"
#include "calc/application.h"
#include "calc/routines.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "engine/sheet.h"

namespace {

class Quiet : public engine::Reporter {
 public:
  void report(const std::string&) override {}  // a deal's failures show when it is opened
};

struct Deal {
  Quiet quiet;
  calc::Application application{quiet};
  std::string separator = ".";
  analysis::Inputs inputs;
  analysis::Targets targets;
  std::string json;
};

Deal& deal() {
  static Deal the_deal;
  return the_deal;
}

}  // namespace

extern "C" {

// Starts a deal typed with the decimal separator `separator` (UTF-8, one
// character) on an empty scratch sheet.
EMSCRIPTEN_KEEPALIVE void bw_deal_begin(const char* separator) {
  Deal& d = deal();
  d.separator = separator;
  d.application.set_decimal_separator(d.separator);
  d.application.restore_start_state();
  d.inputs = {};
  d.targets = {};
}

// One typed cell of the deal, as the user's edit; 0 when no cell takes it.
EMSCRIPTEN_KEEPALIVE int bw_deal_edit(int cell, const char* text) {
  if (!engine::is_cell(cell)) return 0;
  return deal().application.sheet().user_edit(cell, text) ? 1 : 0;
}

// The analysis input `index` (kInputNames' order), as typed.
EMSCRIPTEN_KEEPALIVE void bw_deal_input(int index, const char* text) {
  if (index < 0 || index >= static_cast<int>(analysis::kInputNames.size())) return;
  analysis::input(deal().inputs, static_cast<std::size_t>(index)) = text;
}

// The offer's target `index` (kTargets' order), as typed.
EMSCRIPTEN_KEEPALIVE void bw_deal_target(int index, const char* text) {
  if (index < 0 || index >= static_cast<int>(analysis::kTargets.size())) return;
  deal().targets.texts[static_cast<std::size_t>(index)] = text;
}

// The deal's figures as one JSON object, valid until the next call:
// {"price": the price paid as typed, else the worksheet's Purchase Price,
//  "analysis": (as worksheet-batch writes it, with its "offer" where a
//  target is typed), "targetPrice": the lowest of the offer's highest
//  prices, the most that meets every target given (null without one)}.
EMSCRIPTEN_KEEPALIVE const char* bw_deal_figures() {
  Deal& d = deal();
  const engine::Sheet& sheet = d.application.sheet();
  const analysis::CellTexts cells = [&sheet](int cell) -> std::string_view { return sheet.text(cell); };
  analysis::Result result = analysis::analyse(cells, d.inputs, d.separator);
  const bool asked = std::any_of(d.targets.texts.begin(), d.targets.texts.end(),
                                 [](const std::string& text) { return !text.empty(); });
  if (asked) result.offer = analysis::offer(cells, d.inputs, d.targets, d.separator, result);
  d.json = "{\"price\":";
  analysis::append_json_string(d.json,
                               d.inputs.price_paid.empty() ? sheet.text(calc::kPurchasePrice) : d.inputs.price_paid);
  d.json += ",\"analysis\":";
  analysis::append_json(d.json, result);
  d.json += ",\"targetPrice\":";
  const std::optional<std::string> lowest = asked ? analysis::lowest_price(*result.offer) : std::nullopt;
  if (lowest) {
    analysis::append_json_string(d.json, *lowest);
  } else {
    d.json += "null";
  }
  d.json += "}";
  return d.json.c_str();
}

}  // extern "C"
