/*
 * Joins the layout table and the engine's cell rules into one record per cell, built on the first
 * lookup and kept. cell() gets its records from make_cells(), which walks the order of
 * tab_order_cells() and looks each number up in the layout. That order in turn comes from the
 * window's Tab cycle.
 */
#include "catalogue/cells.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "catalogue/layout.h"
#include "engine/cells.h"

namespace catalogue {

namespace {

// The open results: Total rent/year/sq m of rows 1 to 4, Loan Amount,
// Payback / month, Total paid, Profit / year, Cash on cash in % and
// Payback / year.
constexpr std::array kOpenResults = {9, 48, 49, 50, 63, 67, 68, 69, 70, 71};

std::array<Cell, engine::kLastCell + 1> make_cells() {
  // Indexed by cell number, so slot 0 stays a blank record.
  std::array<Cell, engine::kLastCell + 1> cells{};
  const std::vector<int>& order = tab_order_cells();
  for (int position = 0; position < static_cast<int>(order.size()); ++position) {
    const int number = order[static_cast<std::size_t>(position)];
    const Control& control = cell_control(number);
    Cell& cell = cells[static_cast<std::size_t>(number)];
    cell.number = number;
    cell.name = engine::cell_name(number);
    cell.step = cell_step_box(number);
    cell.label = displayed_caption(find_control(control.label)->caption);
    if (!control.row_label.empty()) cell.row = displayed_caption(find_control(control.row_label)->caption);
    cell.tab_position = position;
    cell.read_only = engine::cell_read_only(number);
    cell.open_result = std::find(kOpenResults.begin(), kOpenResults.end(), number) != kOpenResults.end();
    cell.accessible_name = accessible_cell_name(number);
    cell.accessible_description = accessible_cell_description(number);
  }
  return cells;
}

}  // namespace

const Cell& cell(int number) {
  static const auto cells = make_cells();
  // The range test comes first because it guards the index; the second refuses a slot that
  // make_cells() did not fill.
  if (!engine::is_cell(number) || cells[static_cast<std::size_t>(number)].number != number) {
    throw std::out_of_range("catalogue: no cell " + std::to_string(number));
  }
  return cells[static_cast<std::size_t>(number)];
}

const std::vector<int>& tab_order_cells() {
  static const std::vector<int> cells = [] {
    std::vector<int> order;
    for (std::string_view name : tab_cycle()) {
      // Button1 and Memo1 are in the Tab cycle too but name no cell, so they take no position:
      // Edit1 gets 42 and Edit12, after the button, 43.
      if (const auto number = engine::parse_cell_name(name)) order.push_back(*number);
    }
    if (order.size() != static_cast<std::size_t>(engine::kCellCount)) {
      throw std::logic_error("catalogue: the Tab cycle does not hold every cell once");
    }
    return order;
  }();
  return cells;
}

}  // namespace catalogue
