// Reading the cells and the inputs (analysis.h: Reading, From the
// worksheet, The inputs).
#include "analysis/read.h"

#include <algorithm>

#include "catalogue/cells.h"
#include "engine/failure.h"
#include "engine/number_text.h"

namespace analysis {

// Runs the engine's reader for its exception alone: the value is dropped and the Failure's message
// goes through report_text. The callers below come here once read_scaled has given nothing, so the
// text is parsed a second time just for the wording.
std::string number_failure(std::string_view text, std::string_view separator) {
  try {
    engine::read_number(text, separator);
  } catch (const engine::Failure& failure) {
    return engine::report_text(failure.message());
  }
  return {};
}

namespace {

std::string integer_failure(std::string_view text) {
  try {
    engine::read_integer(text);
  } catch (const engine::Failure& failure) {
    return engine::report_text(failure.message());
  }
  return {};
}

// Adds the closing full stop itself, so `why` must come without one: cell 62 with "no rate" gives
// "Purchase Price (Edit62) is empty: no rate."
std::string empty_note(int cell, std::string_view why) {
  std::string note = CellReader::label(cell) + " is empty";
  if (!why.empty()) note += ": " + std::string(why);
  return note + ".";
}

}  // namespace

std::string CellReader::label(int cell) { return catalogue::cell(cell).label + " (Edit" + std::to_string(cell) + ")"; }

std::optional<Cents> CellReader::money_cell(int cell, bool empty_zero) {
  const std::string_view text = cells_(cell);
  if (text.empty()) {
    if (empty_zero) return Cents{};
    notes.push_back(label(cell) + " is empty.");
    return std::nullopt;
  }
  // Scaled by two decimals, the integer counts cents: "12.5" becomes 1250.
  const auto v = exact::read_scaled(text, separator_, 2);
  if (!v) {
    notes.push_back(label(cell) + ": " + number_failure(text, separator_));
    return std::nullopt;
  }
  // A figure too large leaves by exception, where an unreadable text only adds a note. A value
  // equal to the bound still passes.
  if (v->huge) throw Beyond{label(cell)};
  if (v->v > exact::kMoneyBound || v->v < -exact::kMoneyBound) throw Beyond{label(cell)};
  return Cents{v->v};
}

std::optional<Rate> CellReader::percent_cell(int cell, std::string_view why) {
  const std::string_view text = cells_(cell);
  if (text.empty()) {
    notes.push_back(empty_note(cell, why));
    return std::nullopt;
  }
  const auto v = exact::read_scaled(text, separator_, 6);
  if (!v) {
    notes.push_back(label(cell) + ": " + number_failure(text, separator_));
    return std::nullopt;
  }
  return Rate{v->v};
}

std::optional<int> CellReader::months_cell(int cell, std::string_view why) {
  const std::string_view text = cells_(cell);
  if (text.empty()) {
    notes.push_back(empty_note(cell, why));
    return std::nullopt;
  }
  // No range is tested here, so the caller must be ready for 0.
  const auto v = engine::parse_integer(text);
  if (!v) {
    notes.push_back(label(cell) + ": " + integer_failure(text));
    return std::nullopt;
  }
  return *v;
}

// Goes on after a failed input, so one call can gather several messages. After false, `read` holds
// fallback values where texts failed, not the user's figures. A Beyond passes straight out to the
// caller.
bool read_inputs(const Inputs& inputs, std::string_view separator, Read& read, Result& result) {
  bool ok = true;
  auto fail = [&](std::size_t index, std::string message) {
    // The note copies the message before the next line moves it away; in the other order the note
    // would lose its text.
    result.notes.push_back(std::string(kInputNames[index]) + ": " + message);
    result.input_messages[index] = std::move(message);
    ok = false;
  };
  auto money_input = [&](std::size_t index, const char* figure) -> std::optional<Cents> {
    const std::string& text = input(inputs, index);
    if (text.empty()) return std::nullopt;
    const auto v = exact::read_scaled(text, separator, 2);
    if (!v) {
      fail(index, number_failure(text, separator));
      return std::nullopt;
    }
    if (v->huge) throw Beyond{figure};
    return Cents{checked(v->v, figure)};
  };
  auto percent_input = [&](std::size_t index) -> Rate {
    const std::string& text = input(inputs, index);
    if (text.empty()) return {};
    const auto v = exact::read_scaled(text, separator, 6);
    if (!v) {
      fail(index, number_failure(text, separator));
      return {};
    }
    // A percentage out of range is pulled to the nearer bound and raises no message.
    return Rate{std::min(std::max(v->v, -exact::kPercentClamp), exact::kPercentClamp)};
  };
  read.price = money_input(0, "the price paid");
  read.income_growth = percent_input(1);
  read.expense_growth = percent_input(2);
  read.value_growth = percent_input(3);
  // An empty or refused hold leaves the value `read` came with, 10 in a fresh Read.
  if (!inputs.hold_years.empty()) {
    const auto h = engine::parse_integer(inputs.hold_years);
    if (!h) {
      fail(4, integer_failure(inputs.hold_years));
    } else if (*h < 1 || *h > 40) {
      fail(4, "The hold is a whole number of years from 1 to 40.");
    } else {
      read.hold = *h;
    }
  }
  read.selling = percent_input(5);
  read.purchase_costs = money_input(6, "the purchase costs").value_or(Cents{});
  read.extra = money_input(7, "the extra principal").value_or(Cents{});
  // A text that failed to read has become 0 by now, so it cannot trip this test and have its first
  // message overwritten.
  if (read.extra.value < 0) fail(7, "Extra principal cannot be negative.");
  return ok;
}

}  // namespace analysis
